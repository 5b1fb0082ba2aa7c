" Vim syntax file
" Language: frame sources of the course language (.frames)
if exists('b:current_syntax')
  finish
endif

syntax match courseFramesComment /^%#.*$/
syntax match courseFramesFrame /^%frame\s\+[0-9]\+/
syntax match courseFramesDirective /^%\(end\|marker\)\s\+\S\+/
syntax match courseFramesEscape /^%%/
syntax match courseFramesField /@/
syntax match courseFramesHighlight /\~[^~]*\~/

highlight default link courseFramesComment Comment
highlight default link courseFramesFrame Title
highlight default link courseFramesDirective PreProc
highlight default link courseFramesEscape SpecialChar
highlight default link courseFramesField Delimiter
highlight default link courseFramesHighlight Underlined

let b:current_syntax = 'courseframes'
