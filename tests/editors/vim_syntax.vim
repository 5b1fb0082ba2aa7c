" Neovim, headless, with the Vim files of editors/vim: the file types are detected and a
" statement line's parts get their syntax groups. Writes one line a check to $OUT.
let s:out = []
function! s:group(line, column) abort
  return synIDattr(synID(a:line, a:column, 1), 'name')
endfunction
execute 'set rtp^=' . fnameescape($EDITORS . '/vim')
syntax on
filetype on
execute 'edit ' . fnameescape($PROGRAM . '/hello.crs')
call add(s:out, &filetype)
" line 8:   CHOOSE "1,1,3,CHOICE,Y,7,0,Y"
call add(s:out, s:group(8, 3) . ' ' . s:group(8, 11) . ' ' . s:group(8, 12))
" line 6: AGAIN:   line 11:   call LEAVE
call add(s:out, s:group(6, 1) . ' ' . s:group(11, 3) . ' ' . s:group(11, 8))
execute 'edit ' . fnameescape($PROGRAM . '/hello.frames')
call add(s:out, &filetype . ' ' . s:group(2, 1))
call writefile(s:out, $OUT)
qall!
