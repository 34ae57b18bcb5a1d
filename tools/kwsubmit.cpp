// kwsubmit: sends a recording (kwplay --record's, or any replay file) to a run
// archive (kwruns) and prints its rank. The player's name, the archive's
// address and each name's key are kept in $XDG_CONFIG_HOME/kwshooter/archive.json
// (~/.config/kwshooter/ without it), readable by the user alone.
#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const char usage[] =
    "usage: kwsubmit [--archive URL] [--name NAME] [--board main|open] FILE\n"
    "Submits the recording FILE to the run archive at URL (default: the last one\n"
    "used, else http://127.0.0.1:8080) under NAME (default: the last one used) and\n"
    "prints its rank. A name's first run claims it: its key is kept in\n"
    "$XDG_CONFIG_HOME/kwshooter/archive.json and sent with the next runs.\n";

fs::path configPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    fs::path base = xdg && *xdg ? fs::path(xdg) : fs::path(home ? home : ".") / ".config";
    return base / "kwshooter" / "archive.json";
}

// Gives back an object in every case, because main calls value() on it and that throws on any
// other JSON type. A missing or damaged file therefore counts as an empty configuration.
json readConfig(const fs::path& path) {
    std::ifstream in(path);
    if (!in) return json::object();
    // The false turns exceptions off: bad JSON comes back as a discarded value, which fails the
    // is_object test.
    json config = json::parse(in, nullptr, false);
    return config.is_object() ? config : json::object();
}

// Written beside and renamed over: a key is never half written. Mode 0600.
bool writeConfig(const fs::path& path, const json& config) {
    // The error code is not looked at here: if the directory is still missing, the open below
    // fails and reports it.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // The suffix goes on the full path, so both files are in one directory and rename can replace
    // the old one in a single step.
    const fs::path temporary = path.string() + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const std::string text = config.dump(2) + "\n";
    // A short write counts as a failure. The fsync comes before the rename so that the contents
    // are on disk before the real name points to them.
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // When writing failed the rename is skipped and the earlier archive.json stays as it was.
    return written && std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Returns the exit status, so main can print and leave in one statement. Usage errors return 2
// instead.
int fail(const std::string& message) {
    std::cerr << "kwsubmit: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path path = configPath();
    json config = readConfig(path);
    // The remembered archive and name are only starting values; --archive and --name overwrite
    // them below.
    std::string archive = config.value("archive", "http://127.0.0.1:8080");
    std::string name = config.value("name", "");
    std::string board = "main";
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        } else if (arg == "--archive" && i + 1 < argc) {
            archive = argv[++i];
        } else if (arg == "--name" && i + 1 < argc) {
            name = argv[++i];
        } else if (arg == "--board" && i + 1 < argc) {
            board = argv[++i];
        } else if (arg[0] != '-' && !file) {
            file = argv[i];
        } else {
            // An option that needs a value but is the last argument fails its i + 1 test and ends
            // here, as does a second file name.
            std::cerr << "kwsubmit: unknown or incomplete option '" << arg << "'\n" << usage;
            return 2;
        }
    }
    if (!file) {
        std::cerr << usage;
        return 2;
    }
    if (name.empty()) return fail("no name yet: give one with --name NAME (it is kept for the next runs)");
    while (!archive.empty() && archive.back() == '/') archive.pop_back();

    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(std::string("cannot read '") + file + "'");
    std::stringstream recording;
    recording << in.rdbuf();

    httplib::Client client(archive);
    // Constructing the client only takes the address apart; the connection is made by Post.
    if (!client.is_valid())
        return fail("'" + archive + "' is not an archive address (http://HOST:PORT or https://...)");
    client.set_connection_timeout(10);
    client.set_read_timeout(60);
    httplib::Headers headers;
    if (!config["keys"].is_object()) config["keys"] = json::object();
    // Keys are nested as keys, then archive, then name, so one name can hold a different key at
    // each archive. Trailing slashes were cut from the address above, so it finds the same entry
    // with or without them.
    if (!config["keys"][archive].is_object()) config["keys"][archive] = json::object();
    const std::string key = config["keys"][archive].value(name, "");
    if (!key.empty()) headers.emplace("Authorization", "Bearer " + key);
    const std::string target = "/api/runs?name=" + httplib::detail::encode_query_param(name) + "&board=" + board;
    const auto res = client.Post(target, headers, recording.str(), "text/plain");
    // An empty result means that no HTTP response came back at all. An answer that refuses the run
    // has a status and is handled below.
    if (!res) return fail("cannot reach the archive at " + archive + ": " + httplib::to_string(res.error()));
    // Parsed without exceptions, since an error body need not be JSON: a plain text or HTML page
    // gives a discarded value, and the raw body is then shown as the reason.
    const json answer = json::parse(res->body, nullptr, false);
    if (res->status != 201) {
        const std::string why = answer.is_object() ? answer.value("error", res->body) : res->body;
        return fail("refused (" + std::to_string(res->status) + "): " + why);
    }
    // Reached only after a 201, so a mistyped address or a refused name does not replace the
    // remembered one.
    config["archive"] = archive;
    config["name"] = name;
    if (answer.contains("key")) config["keys"][archive][name] = answer["key"];
    if (!writeConfig(path, config)) std::cerr << "kwsubmit: cannot write " << path << "\n";
    // The type of each default picks the type value() returns: 0LL gives the long long that %lld
    // needs and 0.0 the double for %.3f.
    std::printf("run %lld: %.3f s, rank %lld on the %s board\n", answer.value("id", 0LL), answer.value("time", 0.0),
                answer.value("rank", 0LL), answer.value("board", "main").c_str());
    if (answer.contains("key"))
        std::printf("the name '%s' is yours: its key is kept in %s\n", name.c_str(), path.c_str());
    return 0;
}
