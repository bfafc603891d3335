#!/usr/bin/env python3
"""The game's translations: gathers every text a player reads into po/tractor.pot and checks the .po files.

  tools/translations.py update   rewrite po/tractor.pot from the scenes, templates and C++ sources, then
                                 merge it into every po/<language>.po (new texts arrive untranslated)
  tools/translations.py check    fail, naming the text, if a .po misses a text, leaves one untranslated or
                                 fuzzy, or changes its placeholders, colour tags or line breaks

Texts come from the content (the text of every label, the levels' objectives) and from C++ (the second
argument of translated(), and tables marked with translateLater()). Labels without a letter ("0 / 5", "<") are not texts.
"""
import glob
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PO = os.path.join(ROOT, "po")
TEMPLATE = os.path.join(PO, "tractor.pot")
HEADER = ('msgid ""\nmsgstr ""\n"Project-Id-Version: tractor\\n"\n"MIME-Version: 1.0\\n"\n'
          '"Content-Type: text/plain; charset=UTF-8\\n"\n"Content-Transfer-Encoding: 8bit\\n"\n\n')


def quote(s):
    body = s.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
    return '"%s"' % body


def content_texts():
    """(text, where) for every text in the scene and template files, in file order."""
    found = []

    def walk(node, where):
        here = where + "/" + node.get("name", "")
        for c in node.get("components", []):
            if c.get("type") == "Text" and re.search(r"[^\W\d_]", c.get("text", "")):
                found.append((c["text"], here.lstrip("/")))
            for level in c.get("levelInfo", []) or []:
                text = level.get("objectiveInfo", {}).get("objectiveText", "")
                if text:
                    found.append((text, here.lstrip("/") + " (objective)"))
        for child in node.get("children", []):
            walk(child, here)

    for folder in ("scenes", "templates"):
        for path in sorted(glob.glob(os.path.join(ROOT, "content", folder, "*.json"))):
            data = json.load(open(path, encoding="utf-8"))
            rel = os.path.relpath(path, ROOT)
            for node in ([data["object"]] if "object" in data else data.get("objects", [])):
                walk(node, rel + ":")
    return found


def content_pot(path):
    seen = {}
    for text, where in content_texts():
        seen.setdefault(text, []).append(where)
    with open(path, "w", encoding="utf-8") as out:
        out.write(HEADER)
        for text, places in seen.items():
            for p in places[:3]:
                out.write("#. %s\n" % p)
            out.write("msgid %s\nmsgstr \"\"\n\n" % quote(text))


def code_pot(path):
    sources = sorted(p for folder in ("game", "engine") for ext in ("cpp", "h")
                     for p in glob.glob(os.path.join(ROOT, folder, "**", "*." + ext), recursive=True))
    subprocess.run(["xgettext", "--language=C++", "--from-code=UTF-8", "--keyword=translated:2", "--keyword=translateLater:1",
                    "--add-comments=Translators:", "--no-wrap", "--omit-header", "--sort-by-file",
                    "--output=" + path] + [os.path.relpath(s, ROOT) for s in sources], cwd=ROOT, check=True)
    if not os.path.exists(path):
        open(path, "w").close()


def fresh_template(path):
    with tempfile.TemporaryDirectory() as tmp:
        content, code = os.path.join(tmp, "content.pot"), os.path.join(tmp, "code.pot")
        content_pot(content)
        code_pot(code)
        subprocess.run(["msgcat", "--use-first", "--no-wrap", "--output-file=" + path, content, code], check=True)


def parse_po(path):
    """{msgid: (msgstr, fuzzy)} of a .po file, without its header and obsolete entries."""
    entries, msgid, msgstr, fuzzy, field = {}, None, None, False, None

    def flush():
        if msgid:
            entries[msgid] = (msgstr or "", fuzzy)

    def unquote(s):
        return json.loads(s)

    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("#~"):
            continue
        if line.startswith("#,"):
            flush()
            msgid, msgstr, field = None, None, None
            fuzzy = "fuzzy" in line
        elif line.startswith("msgid "):
            if field == "msgstr":
                flush()
                fuzzy = False
            msgid, msgstr, field = unquote(line[6:]), None, "msgid"
        elif line.startswith("msgstr "):
            msgstr, field = unquote(line[7:]), "msgstr"
        elif line.startswith('"'):
            if field == "msgid":
                msgid += unquote(line)
            elif field == "msgstr":
                msgstr += unquote(line)
        elif not line.strip() and field == "msgstr":
            flush()
            msgid, msgstr, fuzzy, field = None, None, False, None
    flush()
    return entries


def marks(text):
    """What a translation must keep: placeholders, colour tags (by colour, in order) and line breaks."""
    return (sorted(re.findall(r"\{[a-z_]+\}|\[[a-z_]+\]", text)), re.findall(r"</?color[^>]*>", text),
            text.count("\n"))


def languages():
    return [l.strip() for l in open(os.path.join(PO, "LINGUAS")) if re.match(r"^[a-z]", l)]


def check():
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "tractor.pot")
        fresh_template(path)
        wanted = parse_po(path)
    committed = parse_po(TEMPLATE) if os.path.exists(TEMPLATE) else {}
    for text in sorted(set(wanted) - set(committed)):
        problems.append("po/tractor.pot lacks %r (run tools/translations.py update)" % text)
    for language in languages():
        entries = parse_po(os.path.join(PO, language + ".po"))
        for text in wanted:
            if text not in entries:
                problems.append("%s.po lacks %r" % (language, text))
                continue
            translation, fuzzy = entries[text]
            if not translation or fuzzy:
                problems.append("%s.po leaves %r %s" % (language, text, "fuzzy" if fuzzy else "untranslated"))
            elif marks(translation) != marks(text):
                problems.append("%s.po changes the placeholders, tags or line breaks of %r: %r" %
                                (language, text, translation))
    for p in problems:
        print("translations: " + p)
    if not problems:
        print("translations: %d texts, translated in %s" % (len(wanted), ", ".join(languages())))
    return 1 if problems else 0


def update():
    fresh_template(TEMPLATE)
    for language in languages():
        po = os.path.join(PO, language + ".po")
        if not os.path.exists(po):
            subprocess.run(["msginit", "--no-translator", "--no-wrap", "--locale=" + language, "--input=" + TEMPLATE,
                            "--output-file=" + po], check=True)
        subprocess.run(["msgmerge", "--quiet", "--update", "--backup=none", "--no-fuzzy-matching", "--no-wrap",
                        po, TEMPLATE], check=True)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in ("update", "check"):
        sys.exit(__doc__)
    sys.exit(update() if sys.argv[1] == "update" else check())
