" Course sources and frame sources.
autocmd BufRead,BufNewFile *.crs setfiletype course
autocmd BufRead,BufNewFile *.frames setfiletype courseframes
