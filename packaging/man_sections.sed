# help2man keeps a heading it does not know as a subsection; exit statuses are a section of their own.
s/^\.SS "Exit status:"$/.SH "EXIT STATUS"/
