-- Neovim's built-in LSP client, headless, talking to coursels as an author's editor does:
-- open a course source, wait for the diagnostics of an edit, hover, complete, jump to a
-- definition in another source. Run as
--   COURSELS=... PROGRAM=DIR nvim --headless -u NONE -i NONE -n -c 'luafile neovim_client.lua'
-- and ends with status 0, or 1 and the failed step on standard error.

local function check(condition, what)
  if not condition then error(what, 2) end
end

local function run()
  local program = os.getenv('PROGRAM')
  vim.lsp.set_log_level('ERROR')
  vim.cmd('edit ' .. vim.fn.fnameescape(program .. '/hello.crs'))
  local buffer = vim.api.nvim_get_current_buf()
  local id = vim.lsp.start_client({ name = 'coursels', cmd = { os.getenv('COURSELS') },
                                    root_dir = program })
  check(id, 'the client did not start')
  vim.lsp.buf_attach_client(buffer, id)
  local client = vim.lsp.get_client_by_id(id)
  check(vim.wait(10000, function()
    return client.server_capabilities and client.server_capabilities.hoverProvider
  end, 20), 'no answer to initialize')

  -- A slip of the keyboard: coursec's error and its hint appear as the buffer's diagnostic.
  vim.api.nvim_buf_set_lines(buffer, 8, 9, false, { '  INCNUN "COUNT"' })
  check(vim.wait(10000, function() return #vim.diagnostic.get(buffer) > 0 end, 20),
        'no diagnostics after the edit')
  local diagnostic = vim.diagnostic.get(buffer)[1]
  check(diagnostic.lnum == 8 and diagnostic.col == 2, 'the diagnostic stands elsewhere')
  check(diagnostic.severity == vim.diagnostic.severity.ERROR, 'the diagnostic is no error')
  check(diagnostic.message:find('unknown statement INCNUN', 1, true), diagnostic.message)
  check(diagnostic.message:find('INCNUM?', 1, true), 'no hint: ' .. diagnostic.message)
  vim.api.nvim_buf_set_lines(buffer, 8, 9, false, { '  INCNUM "COUNT"' })
  check(vim.wait(10000, function() return #vim.diagnostic.get(buffer) == 0 end, 20),
        'the mended edit kept its diagnostic')

  local function ask(method, row, column)
    vim.api.nvim_win_set_cursor(0, { row, column })
    local answer = client.request_sync(method, vim.lsp.util.make_position_params(), 10000, buffer)
    check(answer and not answer.err, method .. ' failed')
    return answer.result
  end

  -- Hover over CHOICE in CHOOSE: the field's meaning and role, and the variable.
  local hover = ask('textDocument/hover', 8, 17).contents.value
  check(hover:find('CHOOSE** field 3: variable', 1, true), hover)
  check(hover:find('numeric variable `CHOICE`', 1, true), hover)

  -- Complete a routine's name in KEYTRAP's second field.
  vim.api.nvim_buf_set_lines(buffer, 10, 10, false, { '  KEYTRAP "F10,"' })
  local items = ask('textDocument/completion', 11, 15)
  items = items.items or items
  local names = {}
  for _, item in ipairs(items) do names[item.label] = true end
  check(names.LEAVE and names.MAIN and not names.CHOICE, 'completion: ' .. vim.inspect(names))
  vim.api.nvim_buf_set_lines(buffer, 10, 11, false, {})

  -- Jump from `call LEAVE` to the routine in leave.crs.
  local targets = ask('textDocument/definition', 11, 8)
  check(#targets == 1, 'definition: ' .. vim.inspect(targets))
  vim.lsp.util.jump_to_location(targets[1], client.offset_encoding or 'utf-16')
  local name = vim.api.nvim_buf_get_name(0)
  check(name:sub(-#'/leave.crs') == '/leave.crs', 'jumped to ' .. name)
  local cursor = vim.api.nvim_win_get_cursor(0)
  check(cursor[1] == 2 and cursor[2] == 8, 'jumped to ' .. vim.inspect(cursor))

  vim.lsp.stop_client(id)
  check(vim.wait(10000, function() return vim.lsp.client_is_stopped(id) end, 20),
        'the server did not stop')
end

local ok, failure = pcall(run)
if ok then
  vim.cmd('qall!')
else
  io.stderr:write('neovim_client: ' .. tostring(failure) .. '\n')
  vim.cmd('cquit 1')
end
