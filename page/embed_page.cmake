# Joins the page's HTML, style and script into one template and writes it
# as a C++ string, so that the program carries the page without files.
# cmake -DHTML=... -DCSS=... -DJS=... -DOUT=... -P embed_page.cmake
file(READ ${HTML} html)
file(READ ${CSS} css)
file(READ ${JS} js)
string(REPLACE "/*qort5:style*/" "${css}" html "${html}")
string(REPLACE "/*qort5:script*/" "${js}" html "${html}")
string(FIND "${html}" ")qort5page\"" clash)
if(NOT clash EQUAL -1)
    message(FATAL_ERROR "The page holds the raw string's end marker")
endif()
file(WRITE ${OUT}.new "// Made by embed_page.cmake from page.html, page.css and page.js.\n#include \"page_template.h\"\n\nconst std::string_view PAGE_TEMPLATE = R\"qort5page(${html})qort5page\";\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
