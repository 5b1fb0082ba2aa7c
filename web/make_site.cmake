# The page's program files: course.js (emscripten's loader, told the wasm's size for the loading
# line), course.wasm beside it (streamed and compiled as it comes), course-wasm.js (the same wasm
# gzip-packed and base64-encoded, for a page opened from file://, which may fetch nothing), and
# service-worker.js stamped with the version of every file it keeps.
#   cmake -DLOADER=course.js -DWASM=course.wasm -DPAGE=web/page -DSITE=site -DICONS="a.png;..."
#         -P make_site.cmake
cmake_minimum_required(VERSION 3.25)
foreach(name LOADER WASM PAGE SITE ICONS)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "make_site.cmake: ${name} not given")
  endif()
endforeach()

file(SIZE ${WASM} wasm_bytes)
file(READ ${LOADER} loader)
file(WRITE ${SITE}/course.js.part "var courseWasmBytes = ${wasm_bytes};\n${loader}")
file(RENAME ${SITE}/course.js.part ${SITE}/course.js)
file(COPY_FILE ${WASM} ${SITE}/course.wasm ONLY_IF_DIFFERENT)

execute_process(COMMAND sh -c "gzip -9 -n -c \"$1\" | base64 -w0" sh ${WASM}
                OUTPUT_VARIABLE packed RESULT_VARIABLE failed)
if(failed OR packed STREQUAL "")
  message(FATAL_ERROR "make_site.cmake: cannot pack ${WASM}")
endif()
file(WRITE ${SITE}/course-wasm.js.part "var courseWasm = \"${packed}\";\n")
file(RENAME ${SITE}/course-wasm.js.part ${SITE}/course-wasm.js)

# The version: a digest of everything the service worker keeps.
set(digests "")
foreach(file ${SITE}/course.js ${WASM} ${PAGE}/index.html ${PAGE}/page.js ${PAGE}/page.css
        ${PAGE}/manifest.webmanifest ${PAGE}/service-worker.js)
  file(SHA256 ${file} digest)
  string(APPEND digests "${digest}")
endforeach()
set(icon_names "")
foreach(icon IN LISTS ICONS)
  file(SHA256 ${SITE}/${icon} digest)
  string(APPEND digests "${digest}")
  list(APPEND icon_names "'${icon}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)
list(JOIN icon_names ", " icon_list)
file(READ ${PAGE}/service-worker.js worker)
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
string(REPLACE "'@ICONS@'" "${icon_list}" worker "${worker}")
file(WRITE ${SITE}/service-worker.js.part "${worker}")
file(RENAME ${SITE}/service-worker.js.part ${SITE}/service-worker.js)
