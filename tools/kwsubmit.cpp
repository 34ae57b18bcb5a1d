// kwsubmit: sends a recording (kwplay --record's, or any replay file) to a run
// archive (kwruns) and prints its rank; or writes one of the archive's runs to
// a file (--fetch), a ghost to race. The player's name, the archive's
// address and each name's key are kept in $XDG_CONFIG_HOME/kwshooter/archive.json
// (~/.config/kwshooter/ without it), readable by the user alone.
#include <fcntl.h>
#include <httplib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "replay/replay_script.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const char usage[] =
    "usage: kwsubmit [--archive URL] [--name NAME] [--key KEY] [--board main|open] FILE\n"
    "       kwsubmit [--archive URL] --fetch ID|best FILE\n"
    "Submits the recording FILE to the run archive at URL (default: the last one\n"
    "used, else http://127.0.0.1:8080) under NAME (default: the last one used) and\n"
    "prints its rank. A name's first run claims it: its key is kept in\n"
    "$XDG_CONFIG_HOME/kwshooter/archive.json and sent with the next runs. --key: the\n"
    "key of a name claimed elsewhere (another machine, or the game's page), kept\n"
    "from then on. A run refused from the main board says why, and (from a terminal)\n"
    "offers the open board; a run that waits for a moderator says so, and a later\n"
    "kwsubmit says when it was approved, or why not.\n"
    "--fetch writes the archive's run ID (best: the main board's first) to FILE, its\n"
    "recording up to its completing frame: a ghost for kwshooter --ghost FILE.\n";

fs::path configPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    fs::path base = xdg && *xdg ? fs::path(xdg) : fs::path(home ? home : ".") / ".config";
    return base / "kwshooter" / "archive.json";
}

struct Config {
    json data = json::object();
    bool unreadable = false;  // there is a file, and it does not read: it is never written over
};

Config readConfig(const fs::path& path) {
    Config config;
    std::ifstream in(path);
    if (!in) return config;
    json read = json::parse(in, nullptr, false);
    if (read.is_object()) {
        config.data = read;
    } else {
        config.unreadable = true;
        std::cerr << "kwsubmit: " << path.string()
                  << " does not read as the JSON object kwsubmit keeps; it is left as it is (its keys may still be "
                     "in it)\n";
    }
    return config;
}

// The file that does not read, renamed aside before a new one takes its place.
std::string keepAside(const fs::path& path) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &parts);
    const std::string aside = path.string() + ".unreadable-" + stamp;
    return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
}

// Written beside, synced and renamed over: a key is never half written, nor
// lost to a power cut between the write and the rename. Mode 0600. The reason
// when it cannot be written.
std::string writeConfig(const fs::path& path, const json& config) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path temporary = path.string() + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    const std::string text = config.dump(2) + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    const std::string why = std::strerror(errno);
    ::close(fd);
    if (!written) {
        ::unlink(temporary.c_str());
        return why;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) return std::strerror(errno);
    // The rename itself lasts once the folder is synced.
    const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

std::string unreachable(httplib::Error error) {
    switch (error) {
    case httplib::Error::Connection:
        return "the connection was refused or could not be made (is the archive running there?)";
    case httplib::Error::ConnectionTimeout:
        return "no connection within 10 seconds";
    case httplib::Error::Read:
        return "the connection broke, or no answer came within 60 seconds";
    case httplib::Error::Write:
        return "the connection broke while the recording was sent";
    case httplib::Error::SSLConnection:
    case httplib::Error::SSLServerVerification:
        return "its TLS connection could not be made or verified";
    default:
        return "the request failed (" + httplib::to_string(error) + ")";
    }
}

// Returns the exit status, so main can print and leave in one statement. Usage errors return 2
// instead.
int fail(const std::string& message) {
    std::cerr << "kwsubmit: " << message << "\n";
    return 1;
}

// The archive's refusal of a request, in its own words.
std::string refusal(const httplib::Result& res) {
    const json answer = json::parse(res->body, nullptr, false);
    return "the archive answered " + std::to_string(res->status) + ": " +
           (answer.is_object() ? answer.value("error", res->body) : res->body);
}

// The archive's client, with the timeouts the messages name; nullopt when the
// address does not read as one.
std::optional<httplib::Client> archiveClient(const std::string& archive) {
    httplib::Client client(archive);
    if (!client.is_valid()) return std::nullopt;
    client.set_connection_timeout(10);
    client.set_read_timeout(60);
    return client;
}

std::string notAnArchive(const std::string& archive) {
    return "'" + archive + "' is not an archive address (http://HOST:PORT or https://...)";
}

// --fetch: the run's recording, read as kwsim reads a script before it is
// written (through a file beside, renamed into place: never half a run).
int fetchRun(std::string archive, const std::string& which, const std::string& file) {
    while (!archive.empty() && archive.back() == '/') archive.pop_back();
    const bool best = which == "best";
    if (!best && (which.empty() || which.size() > 18 || which.find_first_not_of("0123456789") != std::string::npos)) {
        std::cerr << "kwsubmit: --fetch takes a run's number or best, not '" << which << "'\n" << usage;
        return 2;
    }
    std::optional<httplib::Client> connection = archiveClient(archive);
    if (!connection) return fail(notAnArchive(archive));
    httplib::Client& client = *connection;
    std::string id = which;
    if (best) {
        const auto res = client.Get("/api/board?board=main&limit=1");
        if (!res) return fail("cannot reach the archive at " + archive + ": " + unreachable(res.error()));
        if (res->status != 200) return fail("no board: " + refusal(res));
        const json board = json::parse(res->body, nullptr, false);
        // at() and contains(): a missing key read from a const json is no error but undefined.
        if (!board.is_object() || !board.contains("runs") || !board.at("runs").is_array())
            return fail("the archive's board does not read");
        const json& runs = board.at("runs");
        if (runs.empty()) return fail("the archive's main board has no run yet");
        if (!runs.at(0).is_object() || !runs.at(0).contains("id") || !runs.at(0).at("id").is_number_integer())
            return fail("the archive's board does not read");
        id = std::to_string(runs.at(0).at("id").get<long long>());
    }
    const auto res = client.Get("/api/runs/" + id + "/replay");
    if (!res) return fail("cannot reach the archive at " + archive + ": " + unreachable(res.error()));
    if (res->status != 200) return fail("no run " + id + ": " + refusal(res));
    Replay replay;
    std::string message;
    if (!readReplay(std::string_view(res->body), replay, message))
        return fail("run " + id + " is not a recording kwsim accepts: " + message);
    const std::string partial = file + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << res->body;
        out.close();
        if (!out) {
            std::remove(partial.c_str());
            return fail("cannot write '" + file + "'");
        }
    }
    if (std::rename(partial.c_str(), file.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::remove(partial.c_str());
        return fail("cannot write '" + file + "': " + why);
    }
    std::printf("run %s written to %s: kwshooter --ghost %s races it\n", id.c_str(), file.c_str(), file.c_str());
    return 0;
}

// The runs sent from here that wait for a moderator, by archive.
json& pendingHere(json& data, const std::string& archive) {
    if (!data["pending"].is_object()) data["pending"] = json::object();
    if (!data["pending"][archive].is_array()) data["pending"][archive] = json::array();
    return data["pending"][archive];
}

// What a moderator decided since the last kwsubmit, in the archive's words (as
// the game's page says it); true when something was told (the file then changes).
bool tellModerationNews(httplib::Client& client, json& data, const std::string& archive) {
    json& pending = pendingHere(data, archive);
    json still = json::array();
    bool told = false;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const json& id = pending[i];
        if (!id.is_number_integer()) continue;
        const auto res = client.Get("/api/runs/" + std::to_string(id.get<long long>()));
        if (!res) {
            // No answer (a stalled or dead archive): the rest are asked next time, not each
            // after its own timeout now.
            still.insert(still.end(), pending.begin() + std::ptrdiff_t(i), pending.end());
            break;
        }
        const json run = res ? json::parse(res->body, nullptr, false) : json();
        if (res && res->status == 404) {
            told = true;  // removed: nothing to wait for
            continue;
        }
        // An answer without a moderation (a 503's error, say) is still pending; a missing key
        // read from a const json is undefined, hence contains() first.
        const json moderation = run.is_object() && run.contains("moderation") && run.at("moderation").is_object()
                                    ? run.at("moderation") : json::object();
        const json stateField = moderation.contains("state") ? moderation.at("state") : json();
        const std::string state = stateField.is_string() ? stateField.get<std::string>() : "pending";
        if (!res || res->status != 200 || state == "pending") {
            still.push_back(id);
            continue;
        }
        const json note = moderation.contains("note") ? moderation.at("note") : json();
        std::printf("run %lld: %s\n", id.get<long long>(), note.is_string() ? note.get<std::string>().c_str() : state.c_str());
        told = true;
    }
    pending = still;
    return told;
}

// A refusal from the main board: the player's words, and the open board as the
// way on, asked from a terminal (as the page's button offers it); true: send it there.
bool openBoardWanted(const json& answer, const char* file) {
    std::cerr << "kwsubmit: " << answer.value("player", answer.value("error", "")) << "\n";
    if (!isatty(0)) {
        std::cerr << "kwsubmit: to submit it to the open board: kwsubmit --board open " << file << "\n";
        return false;
    }
    std::cerr << "Submit it to the open board instead? [y/N] " << std::flush;
    std::string reply;
    std::getline(std::cin, reply);
    return !reply.empty() && (reply[0] == 'y' || reply[0] == 'Y');
}

// What the command line asks, over what the settings file keeps.
struct Options {
    std::string archive, name, board = "main", givenKey, fetch;
    const char* file = nullptr;
};

// The command line into `options`: nullopt to go on, else the exit status once
// --help is printed or the refusal said.
std::optional<int> readArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        } else if (arg == "--archive" && i + 1 < argc) {
            options.archive = argv[++i];
        } else if (arg == "--name" && i + 1 < argc) {
            options.name = argv[++i];
        } else if (arg == "--key" && i + 1 < argc) {
            options.givenKey = argv[++i];
        } else if (arg == "--board" && i + 1 < argc) {
            options.board = argv[++i];
        } else if (arg == "--fetch" && i + 1 < argc) {
            options.fetch = argv[++i];
        } else if (arg[0] != '-' && !options.file) {
            options.file = argv[i];
        } else {
            std::cerr << "kwsubmit: unknown or incomplete option '" << arg << "'\n" << usage;
            return 2;
        }
    }
    if (!options.file) {
        std::cerr << usage;
        return 2;
    }
    return std::nullopt;
}

// The recording's bytes, as they are sent; false when the file does not read.
bool readRecording(const char* file, std::string& recording) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    recording = bytes.str();
    return true;
}

// The key sent with the run: the one given, else the one kept for the name at
// this archive (the file's place for it made on the way, as it is then kept).
std::string keyToSend(json& data, const Options& options) {
    if (!data["keys"].is_object()) data["keys"] = json::object();
    if (!data["keys"][options.archive].is_object()) data["keys"][options.archive] = json::object();
    const json& keysHere = data["keys"][options.archive];
    const std::string keptKey =
        keysHere.contains(options.name) && keysHere[options.name].is_string() ? keysHere[options.name].get<std::string>()
                                                                              : "";
    return !options.givenKey.empty() ? options.givenKey : keptKey;
}

// The archive's answer to a run: its status, its body, and the body read as JSON.
struct Answer {
    int status = 0;
    std::string body;
    json fields;
};

// Posts the recording to a board; false when no answer came (said).
bool post(httplib::Client& client, const Options& options, const std::string& key, const std::string& recording,
          const std::string& board, Answer& answer) {
    httplib::Headers headers;
    if (!key.empty()) headers.emplace("Authorization", "Bearer " + key);
    const std::string target =
        "/api/runs?name=" + httplib::detail::encode_query_param(options.name) + "&board=" + board;
    const auto res = client.Post(target, headers, recording, "text/plain");
    if (!res) {
        fail("cannot reach the archive at " + options.archive + ": " + unreachable(res.error()));
        return false;
    }
    answer = {res->status, res->body, json::parse(res->body, nullptr, false)};
    return true;
}

enum class Sent { answered, unreachable, declined };

// Sends the run to its board, and on to the open board when the main board
// refuses it and the player wants it there.
Sent sendRun(httplib::Client& client, const Options& options, const std::string& key, const std::string& recording,
             Answer& answer) {
    if (!post(client, options, key, recording, options.board, answer)) return Sent::unreachable;
    if (answer.status == 422 && answer.fields.is_object() && answer.fields.value("open_board", false)) {
        if (!openBoardWanted(answer.fields, options.file)) return Sent::declined;
        if (!post(client, options, key, recording, "open", answer)) return Sent::unreachable;
    }
    return Sent::answered;
}

// A refusal in the archive's words, and where the key may be when none was sent.
std::string refusedWords(const Answer& answer, bool keySent, const Config& config, const fs::path& path) {
    const std::string why = answer.fields.is_object() ? answer.fields.value("error", answer.body) : answer.body;
    std::string hint;
    if (answer.status == 401 && !keySent)
        hint = config.unreadable ? "\n(its key may be in " + path.string() + ", which does not read)"
                                 : "\n(claimed elsewhere? give its key with --key KEY)";
    return "refused (" + std::to_string(answer.status) + "): " + why + hint;
}

// The taken run, as the game's page says it: its time and rank, or that it
// waits for a moderator (then it is kept among the pending ones).
void sayRun(json& answer, json& data, const std::string& archive) {
    if (answer["moderation"].is_object()) {
        std::printf("run %lld: %.3f s. %s\n", answer.value("id", 0LL), answer.value("time", 0.0),
                    answer["moderation"].value("note", "").c_str());
        pendingHere(data, archive).push_back(answer.value("id", 0LL));
    } else {
        std::printf("run %lld: %.3f s, rank %lld on the %s board\n", answer.value("id", 0LL), answer.value("time", 0.0),
                    answer.value("rank", 0LL), answer.value("board", "main").c_str());
    }
}

// Keeps the archive, the name and its key (the new one, else the one given)
// for the next runs, a file that did not read moved aside first; the exit status.
int keepNameAndKey(const fs::path& path, Config& config, const Options& options, const std::string& newKey) {
    json& data = config.data;
    data["archive"] = options.archive;
    data["name"] = options.name;
    if (!newKey.empty() || !options.givenKey.empty())
        data["keys"][options.archive][options.name] = newKey.empty() ? options.givenKey : newKey;
    std::string why;
    if (config.unreadable) {
        const std::string aside = keepAside(path);
        if (aside.empty())
            why = "the file there does not read, and cannot be moved aside: " + std::string(std::strerror(errno));
        else
            std::cerr << "kwsubmit: the file that did not read is kept as " << aside << "\n";
    }
    if (why.empty()) why = writeConfig(path, data);
    if (!why.empty()) {
        if (!newKey.empty())
            return fail("the name '" + options.name + "' is yours, and its key is " + newKey +
                        "\nkeep that key: it cannot be kept in " + path.string() + " (" + why +
                        "); give it with --key KEY to submit under this name again");
        return fail("cannot keep the name and archive in " + path.string() + " (" + why + ")");
    }
    if (!newKey.empty())
        std::printf("the name '%s' is yours: its key is kept in %s\n", options.name.c_str(), path.c_str());
    return 0;
}

}  // namespace

int submit(int argc, char** argv) {
    const fs::path path = configPath();
    Config config = readConfig(path);
    Options options;
    options.archive = config.data.value("archive", "http://127.0.0.1:8080");
    options.name = config.data.value("name", "");
    if (const auto status = readArguments(argc, argv, options)) return *status;
    if (!options.fetch.empty()) return fetchRun(options.archive, options.fetch, options.file);
    if (options.name.empty()) return fail("no name yet: give one with --name NAME (it is kept for the next runs)");
    while (!options.archive.empty() && options.archive.back() == '/') options.archive.pop_back();

    std::string recording;
    if (!readRecording(options.file, recording)) return fail(std::string("cannot read '") + options.file + "'");
    std::optional<httplib::Client> client = archiveClient(options.archive);
    if (!client) return fail(notAnArchive(options.archive));
    json& data = config.data;
    const std::string key = keyToSend(data, options);
    const bool news = tellModerationNews(*client, data, options.archive);
    Answer answer;
    const Sent sent = sendRun(*client, options, key, recording, answer);
    if (sent == Sent::unreachable) return 1;
    if (sent == Sent::declined || answer.status != 201) {
        // What a moderator decided is kept even when this run is not.
        if (news && !config.unreadable) writeConfig(path, data);
        return sent == Sent::declined ? 1 : fail(refusedWords(answer, !key.empty(), config, path));
    }
    sayRun(answer.fields, data, options.archive);
    return keepNameAndKey(path, config, options, answer.fields.value("key", ""));
}

int main(int argc, char** argv) {
    // A field of another type than asked, in an archive's answer or in the settings file, is
    // a refusal in words, not an end by an uncaught exception.
    try {
        return submit(argc, argv);
    } catch (const json::exception& e) {
        return fail(std::string("an answer of the archive, or the settings file, does not read: ") + e.what());
    }
}
