@echo off
rem Removes what the system installs left in their work folder, then itself.
if exist C:\KTLXTMP\nul rd /s /q C:\KTLXTMP
del C:\CBCDDEL.BAT
