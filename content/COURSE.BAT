@ECHO OFF
REM The course as the student starts it: the graphics character table, the introduction, then
REM the course proper. A module chosen from the main menu (exit status 3, 4 or 5) runs from
REM drive B with its files there (B:VEKn.CFG, .FRM, .IND), then the course returns; any other
REM status ends the course with that status. A module ends with a status below 3: an
REM ERRORLEVEL of 3 or more after it means it could not be run.
chrtab
intro INTRO
:COURSE
tutor TUTOR
IF ERRORLEVEL 6 GOTO END
IF ERRORLEVEL 5 GOTO MODULE3
IF ERRORLEVEL 4 GOTO MODULE2
IF ERRORLEVEL 3 GOTO MODULE1
GOTO END
:MODULE1
IF NOT EXIST B:VEK1.EXE GOTO MISSING1
B:VEK1 B:VEK1
IF ERRORLEVEL 3 GOTO MISSING1
GOTO COURSE
:MISSING1
ECHO.
ECHO Module 1 is not installed on this computer.
GOTO WAIT
:MODULE2
IF NOT EXIST B:VEK2.EXE GOTO MISSING2
B:VEK2 B:VEK2
IF ERRORLEVEL 3 GOTO MISSING2
GOTO COURSE
:MISSING2
ECHO.
ECHO Module 2 is not installed on this computer.
GOTO WAIT
:MODULE3
IF NOT EXIST B:VEK3.EXE GOTO MISSING3
B:VEK3 B:VEK3
IF ERRORLEVEL 3 GOTO MISSING3
GOTO COURSE
:MISSING3
ECHO.
ECHO Module 3 is not installed on this computer.
:WAIT
ECHO Press ENTER to return to the course.
PAUSE > NUL
GOTO COURSE
:END
