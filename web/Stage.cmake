# cmake -DSITE=dir -DFILES="a|b|..." -DWORKER=sw.js.in -P Stage.cmake
#
# Makes SITE hold FILES and the service worker, and nothing else: a file
# left from an earlier build goes, unchanged files are left as they were (a
# server may be serving the folder meanwhile). The worker is written from
# what the folder then holds, so the list of files it keeps for offline use
# is the folder's, and its cache is named after the content of all of them.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" FILES "${FILES}")
file(MAKE_DIRECTORY ${SITE})

set(wanted sw.js)
foreach(file IN LISTS FILES)
  get_filename_component(name ${file} NAME)
  list(APPEND wanted ${name})
  file(COPY_FILE ${file} ${SITE}/${name} ONLY_IF_DIFFERENT)
endforeach()
file(GLOB present RELATIVE ${SITE} ${SITE}/*)
foreach(name IN LISTS present)
  if(NOT name IN_LIST wanted)
    file(REMOVE_RECURSE ${SITE}/${name})
  endif()
endforeach()

file(GLOB staged RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM staged sw.js)
list(SORT staged)
set(sums "")
set(entries "")
foreach(name IN LISTS staged)
  file(SHA256 ${SITE}/${name} sum)
  string(APPEND sums "${name} ${sum}\n")
  # The page is kept as the folder's own address, which is how it is
  # visited and what its manifest starts.
  if(name STREQUAL "index.html")
    list(APPEND entries "\"./\"")
  else()
    list(APPEND entries "\"${name}\"")
  endif()
endforeach()
string(SHA256 CALCUL_CONTENT_HASH "${sums}")
string(SUBSTRING ${CALCUL_CONTENT_HASH} 0 16 CALCUL_CONTENT_HASH)
list(JOIN entries ", " CALCUL_PRECACHE)
configure_file(${WORKER} ${SITE}/sw.js @ONLY)
