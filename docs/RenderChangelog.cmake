# cmake -DSOURCE=<changelog> -DOUTPUT=<page> -P RenderChangelog.cmake
# The package's changelog as the guide's "What's new" page: Help opens it where the program is.
file(READ "${SOURCE}" text)
string(REPLACE "&" "&amp;" text "${text}")
string(REPLACE "<" "&lt;" text "${text}")
string(REPLACE ">" "&gt;" text "${text}")
file(WRITE "${OUTPUT}" "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>What's new - KAVELO</title>\n"
                       "<link rel=\"stylesheet\" href=\"guide.css\">\n</head>\n<body>\n<nav>\n"
                       "<p class=\"product\"><a href=\"index.html\">KAVELO</a><br>User guide</p>\n</nav>\n<main>\n"
                       "<h1>What's new</h1>\n<pre>\n${text}</pre>\n</main>\n</body>\n</html>\n")
