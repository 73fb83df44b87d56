// Starting a program of the tests and collecting what it printed.
#pragma once

#include <string>
#include <vector>

// Runs a command line to its end; returns what it printed (stdout and stderr together).
std::string RunProcess(const std::string& commandLine, unsigned long* exitCode);
// The same for a command line in any language; with environment (NAME=value strings), the
// program runs with this environment in place of the caller's.
std::string RunProcessWide(const std::wstring& commandLine, unsigned long* exitCode);
std::string RunProcessWide(const std::wstring& commandLine, unsigned long* exitCode,
                           const std::vector<std::wstring>& environment);
// This process's environment with one variable set (added or replaced).
std::vector<std::wstring> EnvironmentWith(const std::wstring& name, const std::wstring& value);

// The full path of the running program, and its folder, in the ANSI code page (for the A calls
// and narrow command lines; the wide forms are OwnProgramPath and OwnFolder of the game host).
std::string ProgramPath();
std::string BinaryFolder();
