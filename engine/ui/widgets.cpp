/*
 * Binds the content keys of text labels and images to their members, so the registry can fill them
 * by name, and registers these two with the canvas, scaler, button and slider components.
 */
#include "engine/ui/widgets.h"

#include "engine/ui/canvas.h"

namespace engine {

void Text::describe(FieldTable<Text>& t) {
  t.field("text", &Text::text)
      .field("color", &Text::color)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("wrap", &Text::wrap)
      .field("richText", &Text::richText)
      .field("raycastTarget", &Text::raycastTarget);
}

void Image::describe(FieldTable<Image>& t) {
  t.field("color", &Image::color)
      .field("sprite", &Image::sprite)
      .field("type", &Image::type)
      // In content the component's own "type" key names the component, so the image type has its own key.
      .field("imageType", &Image::type)
      .field("fillMethod", &Image::fillMethod)
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillAmount", &Image::fillAmount_)
      .field("enabledDrawing", &Image::enabledDrawing)
      .field("raycastTarget", &Image::raycastTarget)
      .check([](const Image& i) -> std::optional<std::string> {
        // The field table is bound to the private member, not to setFillAmount(), so its clamping
        // does not apply here: 1.2 is reported as an error rather than cut to 1, while 0 and 1
        // themselves pass.
        if (i.fillAmount_ < 0.f || i.fillAmount_ > 1.f) return "fillAmount must lie within 0 and 1";
        return std::nullopt;
      });
}

void registerUiTypes(Registry& r) {
  // The string is the name content gives in a component's "type" key, so changing one breaks
  // content that uses it.
  r.addBehaviour<Text>("Text");
  r.addBehaviour<Image>("Image");
  r.addBehaviour<Canvas>("Canvas");
  r.addBehaviour<CanvasScaler>("CanvasScaler");
  r.addBehaviour<Button>("Button");
  r.addBehaviour<Slider>("Slider");
}

}  // namespace engine
