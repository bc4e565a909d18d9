# Wraps the help page in a single-file web archive (MHTML, RFC 2557) that the browser control opens.
#   cmake -DSOURCE=docs/help/help.html -DOUTPUT=<dir>/帮助.mht -P make_help_mht.cmake
# The page travels as UTF-8 with 8bit transfer encoding: MIME then only asks for CR LF line ends and
# lines shorter than 998 bytes, both checked here.
if(NOT SOURCE OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DSOURCE=<page.html> -DOUTPUT=<file.mht> -P make_help_mht.cmake")
endif()

set(boundary "----=_NextPart_000_MoBan_Help")

file(STRINGS "${SOURCE}" long_lines LENGTH_MINIMUM 990)
if(long_lines)
  message(FATAL_ERROR "${SOURCE}: a line is too long for an 8bit MIME part (990 bytes or more)")
endif()

file(READ "${SOURCE}" page)
string(FIND "${page}" "${boundary}" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${SOURCE} contains the MIME boundary text")
endif()
string(REPLACE "\r\n" "\n" page "${page}")
string(REPLACE "\n" "\r\n" page "${page}")

set(CRLF "\r\n")
# Built with APPEND: a CMake list would swallow the semicolons of the header parameters.
set(archive "")
foreach(line
    "From: <Saved by Qingdeng Moban>"
    "Subject: Qingdeng Moban Help"
    "MIME-Version: 1.0"
    "Content-Type: multipart/related;"
    "\ttype=\"text/html\";"
    "\tboundary=\"${boundary}\""
    ""
    "This is a multi-part message in MIME format."
    ""
    "--${boundary}"
    "Content-Type: text/html; charset=\"utf-8\""
    "Content-Transfer-Encoding: 8bit"
    "Content-Location: file:///C:/moban/help.html"
    "")
  string(APPEND archive "${line}${CRLF}")
endforeach()
string(APPEND archive "${page}")
if(NOT archive MATCHES "\r\n$")
  string(APPEND archive "${CRLF}")
endif()
string(APPEND archive "${CRLF}--${boundary}--${CRLF}")

# Written beside the target and then moved, so a failed run never leaves half a document.
file(WRITE "${OUTPUT}.tmp" "${archive}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
