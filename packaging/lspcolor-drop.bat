@echo off
rem Drop .lsp files or folders onto this file in Explorer: each file's page
rem is written beside it (NAME.lsp as NAME.html). Shipped beside lspcolor.exe.
rem No || or && and no parentheses in messages: Wine's cmd, which the tests
rem run this under, takes them wrongly. Every name stays inside quotes or a
rem for variable, so that blanks, & ^ ( ) in names are only letters.
setlocal EnableExtensions DisableDelayedExpansion
set "lspcolor=%~dp0lspcolor.exe"
if "%~1"=="" goto explain
if not exist "%lspcolor%" goto no_program
set /a written=0, failed=0

:next_argument
if "%~1"=="" goto summary
set "item=%~f1"
shift
if not exist "%item%" goto missing_argument
set "attributes=-"
for %%f in ("%item%") do set "attributes=%%~af"
if "%attributes:~0,1%"=="d" goto convert_folder
set "file=%item%"
call :convert_file
goto next_argument

:missing_argument
for %%f in ("%item%") do echo failed: %%~ff: no such file or folder
set /a failed+=1
goto next_argument

rem Every .lsp file of the folder "item" and its subfolders (the wildcard
rem also matches longer extensions, such as .lspx, which are left out).
:convert_folder
set found=0
for /r "%item%" %%f in (*.lsp) do (
  set "file=%%~ff"
  call :convert_found
)
if %found%==1 goto next_argument
for %%f in ("%item%") do echo failed: %%~ff: no .lsp file in this folder or below
set /a failed+=1
goto next_argument

:convert_found
for %%f in ("%file%") do set "extension=%%~xf"
if /i not "%extension%"==".lsp" goto :eof
set found=1
goto convert_file

:summary
echo.
echo %written% page(s) written, %failed% failed.
pause
if %failed% gtr 0 exit /b 1
exit /b 0

rem The page of "file", written in its own folder from its bare name, so that
rem its title is that name. It goes to NAME.html.part first and replaces
rem NAME.html only when the run succeeded: a failure leaves no new page and
rem an earlier page as it was.
:convert_file
for %%f in ("%file%") do set "folder=%%~dpf"
for %%f in ("%file%") do set "name=%%~nxf"
for %%f in ("%file%") do set "base=%%~nf"
for %%f in ("%file%") do set "extension=%%~xf"
if /i "%extension%"==".html" goto refuse_page
pushd "%folder%"
"%lspcolor%" "%name%" >"%base%.html.part"
if errorlevel 1 goto conversion_failed
move /y "%base%.html.part" "%base%.html" >nul
if errorlevel 1 goto replace_failed
popd
for %%f in ("%file%") do echo wrote %%~dpnf.html
set /a written+=1
goto :eof

:conversion_failed
rem No .part when the folder takes no new file: cmd has said so.
if exist "%base%.html.part" del "%base%.html.part"
popd
for %%f in ("%file%") do echo failed: %%~ff
set /a failed+=1
goto :eof

:replace_failed
del "%base%.html.part"
popd
for %%f in ("%file%") do echo failed: %%~ff: %%~nf.html could not be replaced
set /a failed+=1
goto :eof

:refuse_page
for %%f in ("%file%") do echo failed: %%~ff: an .html file, which its own page would replace
set /a failed+=1
goto :eof

:explain
echo lspcolor @PROJECT_VERSION@: AutoLISP files as syntax-coloured HTML pages.
echo.
echo Drop .lsp files, or folders that hold them, onto lspcolor-drop.bat in
echo Explorer. Each file's page is written beside it: NAME.lsp as NAME.html,
echo and for a folder every .lsp file in it and in its subfolders. An existing
echo NAME.html is replaced once the new page is whole; a file that fails
echo leaves it as it was, and is named after "failed:".
echo.
echo The settings that README.txt lists, such as LSPCOLOR_CHARSET, apply when
echo they are set as environment variables of your account.
echo.
pause
exit /b 0

:no_program
echo failed: there is no lspcolor.exe beside this file: "%lspcolor%"
echo Keep lspcolor-drop.bat in the folder of lspcolor.exe.
pause
exit /b 1
