@echo off
rem Runs the census, then writes the report's figures for the windows exporter's textfile
rem collector and a page, from the folder this file is in (which holds app.yml).
rem The report runs after a failed census too: its figures then show the census is late.
cd /d "%~dp0"
tablegrowth.exe >> tablegrowth.log 2>&1
tablegrowth-report.exe --prometheus "C:\Program Files\windows_exporter\textfile_inputs\tablegrowth.prom" --html tablegrowth.html > nul 2>> tablegrowth.log
