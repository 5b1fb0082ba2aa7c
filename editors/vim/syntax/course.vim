" Vim syntax file
" Language: the course language (course sources, .crs)
if exists('b:current_syntax')
  finish
endif

syntax case match
syntax match courseComment /#.*$/
syntax match courseProgram /^\s*program\>/ nextgroup=courseProgramName skipwhite
syntax match courseProgramName /[A-Za-z][A-Za-z0-9_]*/ contained
syntax match courseCapacity /\<\(symbols\|strings\)\>/
syntax match courseRoutine /^\s*routine\>/ nextgroup=courseName skipwhite
syntax match courseJump /^\s*\(call\|goto\)\>/ nextgroup=courseName skipwhite
syntax match courseName /[A-Za-z][A-Za-z0-9_]*/ contained
syntax match courseKeyword /^\s*\(end\|else\|return\|beep\|repeat\)\>/
syntax match courseNumber /\<[0-9]\+\>/
syntax match courseLabel /^\s*[A-Za-z][A-Za-z0-9_]*:/
syntax match courseStatement /^\s*[A-Z][A-Z0-9]*\ze\s*"/ nextgroup=courseArguments skipwhite
syntax match courseTest /^\s*\(if\|elif\|describe\)\ze\s*"/ nextgroup=courseArguments skipwhite
syntax region courseArguments start=/"/ end=/"\s*$/ contained contains=courseLiteral,courseFieldNumber,courseOperator,courseFrameField,courseSeparator
syntax match courseLiteral /"[^"]*"\ze\(,\|"\s*$\)/ contained
syntax match courseFieldNumber /[-+]\=[0-9]\+\ze\(,\|"\s*$\)/ contained
syntax match courseOperator /\(>=\|<=\|!=\|=\|>\|<\|&\||\|[-+*\/%]\)\ze\(,\|"\s*$\)/ contained
syntax match courseFrameField /\[[A-Za-z0-9]\+\][A-Za-z0-9]\+/ contained
syntax match courseSeparator /,/ contained

highlight default link courseComment Comment
highlight default link courseProgram Keyword
highlight default link courseProgramName Identifier
highlight default link courseCapacity Keyword
highlight default link courseRoutine Keyword
highlight default link courseJump Statement
highlight default link courseName Function
highlight default link courseKeyword Statement
highlight default link courseNumber Number
highlight default link courseLabel Label
highlight default link courseStatement Function
highlight default link courseTest Conditional
highlight default link courseLiteral String
highlight default link courseFieldNumber Number
highlight default link courseOperator Operator
highlight default link courseFrameField Special
highlight default link courseSeparator Delimiter

let b:current_syntax = 'course'
