# cmake -DCMARK=... -DSOURCE=<docs/guide> -DOUTPUT=<folder> -DCHAPTERS=a;b;c -DVERSION=x.y.z -P RenderGuide.cmake
# Every chapter as a page with the guide's navigation; links to chapters
# (x.md, x.md#part) become links to their pages.
file(MAKE_DIRECTORY "${OUTPUT}")
file(COPY "${SOURCE}/guide.css" DESTINATION "${OUTPUT}")

set(titles)
foreach(chapter ${CHAPTERS})
  file(STRINGS "${SOURCE}/${chapter}.md" heading REGEX "^# " LIMIT_COUNT 1)
  if(NOT heading)
    message(FATAL_ERROR "${SOURCE}/${chapter}.md has no title (a first line \"# ...\")")
  endif()
  string(REGEX REPLACE "^# +" "" title "${heading}")
  list(APPEND titles "${title}")
endforeach()

list(LENGTH CHAPTERS count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET CHAPTERS ${i} chapter)
  list(GET titles ${i} title)
  execute_process(COMMAND "${CMARK}" -e table --to html "${SOURCE}/${chapter}.md" OUTPUT_VARIABLE body RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmark-gfm failed on ${chapter}.md")
  endif()
  string(REGEX REPLACE "href=\"([A-Za-z0-9_-]+)\\.md#" "href=\"\\1.html#" body "${body}")
  string(REGEX REPLACE "href=\"([A-Za-z0-9_-]+)\\.md\"" "href=\"\\1.html\"" body "${body}")
  # headings get anchors, so a chapter can link to a part of another
  set(anchored "")
  while(body MATCHES "<h([23])>([^<]*)</h[23]>")
    set(heading "${CMAKE_MATCH_0}")
    set(level "${CMAKE_MATCH_1}")
    set(text "${CMAKE_MATCH_2}")
    string(TOLOWER "${text}" id)
    string(REGEX REPLACE "&[a-z]+;" "" id "${id}")
    string(REGEX REPLACE "[^a-z0-9]+" "-" id "${id}")
    string(REGEX REPLACE "^-|-$" "" id "${id}")
    string(FIND "${body}" "${heading}" at)
    string(SUBSTRING "${body}" 0 ${at} before)
    string(LENGTH "${heading}" matched)
    math(EXPR after_at "${at} + ${matched}")
    string(SUBSTRING "${body}" ${after_at} -1 body)
    string(APPEND anchored "${before}<h${level} id=\"${id}\">${text}</h${level}>")
  endwhile()
  string(APPEND anchored "${body}")

  set(nav "")
  foreach(j RANGE ${last})
    list(GET CHAPTERS ${j} other)
    list(GET titles ${j} other_title)
    if(j EQUAL i)
      string(APPEND nav "<li class=\"current\">${other_title}</li>\n")
    else()
      string(APPEND nav "<li><a href=\"${other}.html\">${other_title}</a></li>\n")
    endif()
  endforeach()
  set(steps "")
  if(i GREATER 0)
    math(EXPR p "${i} - 1")
    list(GET CHAPTERS ${p} previous)
    list(GET titles ${p} previous_title)
    string(APPEND steps "<a class=\"previous\" href=\"${previous}.html\">&larr; ${previous_title}</a>")
  endif()
  if(i LESS last)
    math(EXPR n "${i} + 1")
    list(GET CHAPTERS ${n} next)
    list(GET titles ${n} next_title)
    string(APPEND steps "<a class=\"next\" href=\"${next}.html\">${next_title} &rarr;</a>")
  endif()

  file(WRITE "${OUTPUT}/${chapter}.html" "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<title>${title} - KAVELO ${VERSION} user guide</title>
<link rel=\"stylesheet\" href=\"guide.css\">
</head>
<body>
<nav>
<p class=\"product\"><a href=\"index.html\">KAVELO ${VERSION}</a><br>User guide</p>
<ol>
${nav}</ol>
</nav>
<main>
${anchored}<p class=\"steps\">${steps}</p>
</main>
</body>
</html>
")
endforeach()
