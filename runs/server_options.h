#pragma once

#include <optional>
#include <string>

#include "archive.h"

// kwruns's command line: where it listens, its database, its verifiers and
// the archive's options. Input from outside: each value is checked here.
struct ServerOptions {
    std::string listen = "127.0.0.1:8080";  // as given, for the messages
    std::string host;                        // without an IPv6 address's brackets
    int port = -1;
    std::string db = "sqlite:kwruns.sqlite";
    int verifiers = 1;
    Archive::Options archive;
};

// Reads the options (and sets the --limit ones): nullopt to serve, else the
// exit status once --help is printed or the refusal said.
std::optional<int> readOptions(int argc, char** argv, ServerOptions& options);

// "kwruns: MESSAGE" on standard error; the exit status of a refused start.
int fail(const std::string& message);
