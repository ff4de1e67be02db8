#pragma once
// Where the headless driver takes the user's password from: a file that only its owner may
// read, or the terminal with echo off. Never from the command line or the environment, where
// other users of the machine could see it in the process list.

#include <string>

// The first line of `path`. Refused (with the reason in `error`) when the file cannot be
// opened, is not a regular file, belongs to another user or may be read or written by
// anybody but its owner (mode bits beyond 0600), or holds no password.
bool ReadPasswordFile(const std::string& path, std::string& password, std::string& error);

// Asks on the controlling terminal with `prompt`, echo off; refused when there is none.
bool ReadPasswordFromTerminal(const std::string& prompt, std::string& password, std::string& error);

// Overwrites the characters of `secret` before it is released.
void WipeSecret(std::string& secret);
