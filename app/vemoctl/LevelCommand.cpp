// vemoctl level: checks, shows, solves and generates level files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/vemoctl/Command.h"
#include "board/LevelCode.h"
#include "board/LevelError.h"
#include "board/LevelText.h"
#include "core/NumberText.h"
#include "platform/engine/FileWrite.h"
#include "tools/Curve.h"
#include "tools/CurvePlot.h"
#include "tools/DailyLevel.h"
#include "tools/Generator.h"
#include "tools/LevelCheck.h"
#include "tools/Puzzle.h"
#include "tools/Rater.h"
#include "tools/Solver.h"
#include "tools/art/Png.h"

namespace vemo::ctl {

namespace {

namespace fs = std::filesystem;

// Shared by all the verbs: wrong arguments print the whole text to err, and a call for help prints
// it to out.
constexpr const char* kUsage =
    "usage: vemoctl level check DIR|FILE...   check level files and the quality bars\n"
    "       vemoctl level dump FILE           the parsed level as JSON\n"
    "       vemoctl level solve FILE          solution count, search effort, one solution\n"
    "       vemoctl level generate --seed N --out DIR [--threads N]\n"
    "                                         make all 800 levels into DIR/<pack>/<n>.txt\n"
    "       vemoctl level plot DIR --out FILE.png the packs' curve as a picture\n"
    "       vemoctl level daily YYYY-MM-DD --out FILE\n"
    "                                         the puzzle of that day, in the level format\n"
    "       vemoctl level encode FILE         the level's share code (the last line)\n"
    "       vemoctl level decode CODE --out FILE\n"
    "                                         the level a share code holds, as a level file\n";

// Reads in binary mode, so the parser sees the bytes as they are on disk, line ends included.
// Nothing is returned when the file cannot be opened; an empty file gives an empty text, which is
// left to the parser to judge.
std::optional<std::string> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The inverse of tools::PackFolder, found by trying each pack. The name must match exactly; any
// other folder gives nothing, and its files belong to no pack.
std::optional<LevelPack> PackOfFolder(const std::string& name) {
    for (LevelPack p : {LevelPack::JOY, LevelPack::RELAX, LevelPack::HAPPY, LevelPack::DELIGHT,
                        LevelPack::JOURNEY}) {
        if (tools::PackFolder(p) == name)
            return p;
    }
    return std::nullopt;
}

// The level a file holds, from its name: the game opens "<pack>/<n>" with n in
// plain decimal, so "017.txt" or "+17.txt" are no level's file (0).
int LevelNumberOf(const fs::path& file) {
    const std::string stem = file.stem().string();
    // Turning the number back into text and comparing it is what refuses other spellings: "17"
    // gives 17 and then "17" again, whereas a stem of "017" can never equal what to_string
    // produces. Zero and negative numbers also end as 0.
    const auto n = ParseInt32(stem);
    return n && *n > 0 && std::to_string(*n) == stem ? *n : 0;
}

// A folder is searched through all its subfolders for .txt files, but a file named directly is
// taken whatever its ending. The order the folder walk yields is unspecified, so a caller that
// needs an order must sort.
void CollectFiles(const fs::path& root, std::vector<fs::path>& out) {
    if (fs::is_directory(root)) {
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            if (e.is_regular_file() && e.path().extension() == ".txt")
                out.push_back(e.path());
        }
    } else {
        out.push_back(root);
    }
}

// Returns the caller's buffer, so that it can stand directly among printf arguments. Several
// values in one call need a buffer each, or all of them would show the number written last.
const char* Fmt(double v, char* buf, size_t n) {
    std::snprintf(buf, n, "%.2f", v);
    return buf;
}

// The curve per pack (ten-level medians of every signal, then the rank
// correlation of level number and signal) and how the signals agree.
void PrintCurve(std::ostream& out, const tools::CurveReport& curve) {
    char buf[64];
    for (const auto& pack : curve.packs) {
        out << "curve " << tools::PackFolder(pack.pack) << " (ten-level medians; rank)\n";
        for (int s = 0; s < tools::kSignalCount; ++s) {
            std::snprintf(buf, sizeof buf, "  %-9s", tools::SignalName(s));
            out << buf;
            for (const auto& stretch : pack.stretches) {
                const double v = stretch[static_cast<size_t>(s)];
                // One decimal only for values below 100 that have a fraction, to keep the row
                // narrow: 12.3 prints as "12.3", 12 as "12" and 140.6 as "141".
                std::snprintf(buf, sizeof buf,
                              v < 100 && v != static_cast<int>(v) ? " %.1f" : " %.0f", v);
                out << buf;
            }
            std::snprintf(buf, sizeof buf, "; %.2f\n", pack.rank[static_cast<size_t>(s)]);
            out << buf;
        }
        // steepestAt counts stretches from 0 while levels count from 1: with stretches of ten
        // levels, index 3 gives 3 * 10 + 1 to 4 * 10, so levels 31-40.
        std::snprintf(buf, sizeof buf, "  steepest rise %.2fx into levels %d-%d\n", pack.steepest,
                      pack.steepestAt * tools::kStretch + 1,
                      (pack.steepestAt + 1) * tools::kStretch);
        out << buf;
    }
    if (curve.packs.empty())
        return;
    // The ten blanks stand over the row labels below, which are two blanks and a name padded to
    // eight. Every column is then a blank and eight characters, in the header and in the rows, so
    // the widths must change together.
    out << "signal agreement (rank correlation over all levels)\n          ";
    for (int b = 0; b < tools::kSignalCount; ++b) {
        std::snprintf(buf, sizeof buf, " %8s", tools::SignalName(b));
        out << buf;
    }
    out << "\n";
    for (int a = 0; a < tools::kSignalCount; ++a) {
        std::snprintf(buf, sizeof buf, "  %-8s", tools::SignalName(a));
        out << buf;
        for (int b = 0; b < tools::kSignalCount; ++b) {
            std::snprintf(buf, sizeof buf, " %8.2f",
                          curve.agreement[static_cast<size_t>(a)][static_cast<size_t>(b)]);
            out << buf;
        }
        out << "\n";
    }
}

// Works in passes over one sorted file list: each file alone, the files as a collection,
// completeness when a single folder was named, the table per pack, and last the curve. Each pass
// prints its findings and adds them to problems, and a single one makes the exit code ExitFailed.
int Check(const Invocation& call) {
    std::vector<std::string> targets;
    for (const auto& a : call.args) {
        if (a != "check")
            targets.push_back(a);
    }
    if (targets.empty()) {
        call.err << kUsage;
        return ExitUsage;
    }
    const auto started = std::chrono::steady_clock::now();
    std::vector<fs::path> files;
    for (const auto& t : targets) {
        // Targets are looked up before the first level is checked, so a mistyped name ends the run
        // at once with ExitUsage instead of after a long check.
        if (!fs::exists(t)) {
            call.err << "vemoctl level: no such file or folder: " << PrintableText(t) << "\n";
            return ExitUsage;
        }
        CollectFiles(t, files);
    }
    // Within a folder the level number decides, so 2 comes before 10, which sorting by name would
    // reverse. Files that are no level count as 0 and come first, and the path breaks ties between
    // them.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        if (a.parent_path() != b.parent_path())
            return a.parent_path() < b.parent_path();
        return LevelNumberOf(a) != LevelNumberOf(b) ? LevelNumberOf(a) < LevelNumberOf(b) : a < b;
    });
    std::vector<tools::LevelReport> reports;
    int problems = 0;
    // Filled only from files that could be read, lie in a pack's folder and have a level number. A
    // file that cannot be read is therefore counted here and, in the completeness pass, once more
    // within the missing levels.
    std::map<int, std::set<int>> present;  // level numbers per pack
    for (const fs::path& f : files) {
        const auto text = ReadAll(f);
        if (!text) {
            call.out << PrintableText(f.string()) << ": cannot be read\n";
            ++problems;
            continue;
        }
        // The pack comes from the folder directly above the file. A file elsewhere is still
        // checked, but without a pack, and then its name does not matter either.
        const auto pack = PackOfFolder(f.parent_path().filename().string());
        reports.push_back(tools::CheckLevel(*text, f.string(), pack, LevelNumberOf(f)));
        for (const auto& p : reports.back().problems) {
            call.out << PrintableText(f.string()) << ": " << PrintableText(p) << "\n";
            ++problems;
        }
        if (pack && reports.back().level == 0) {
            call.out << PrintableText(f.string()) << ": not a level file name (the game opens "
                     << tools::PackFolder(*pack) << "/<level number>)\n";
            ++problems;
        }
        if (pack && reports.back().level > 0)
            present[static_cast<int>(*pack)].insert(reports.back().level);
    }
    // Looks at all reports together for what no single file can show, so it has to wait until the
    // loop above is done.
    const tools::CollectionSummary summary = tools::CheckCollection(reports);
    for (const auto& p : summary.problems) {
        call.out << PrintableText(p) << "\n";
        ++problems;
    }
    // One folder named alone is a whole collection (every pack) or a whole
    // pack: every level the game can open must be there, and nothing beyond.
    if (targets.size() == 1 && fs::is_directory(targets[0])) {
        std::vector<LevelPack> expected;
        // "content/Levels/3Happy/" names the folder "3Happy" too.
        const fs::path folder = fs::path(targets[0]).lexically_normal();
        const fs::path name =
            folder.has_filename() ? folder.filename() : folder.parent_path().filename();
        // A folder with a pack's name is held to that pack alone; every other folder name counts
        // as the whole collection, so all five packs are expected in it.
        if (const auto pack = PackOfFolder(name.string())) {
            expected.push_back(*pack);
        } else {
            expected = {LevelPack::JOY, LevelPack::RELAX, LevelPack::HAPPY, LevelPack::DELIGHT,
                        LevelPack::JOURNEY};
        }
        for (const LevelPack pack : expected) {
            // A pack without any file has no entry yet; the index creates an empty set, and every
            // level of that pack is then reported as missing.
            const std::set<int>& have = present[static_cast<int>(pack)];
            const int count = tools::PackLevelCount(pack);
            std::string missing;
            int missingCount = 0;
            for (int n = 1; n <= count; ++n) {
                // The count goes up for every gap, but only the first ten numbers are listed: with
                // 12 levels missing, ten are named and ", ..." follows. However many are missing,
                // the pack adds one problem.
                if (!have.contains(n) && ++missingCount <= 10)
                    missing += (missingCount > 1 ? ", " : "") + std::to_string(n);
            }
            if (missingCount > 0) {
                call.out << tools::PackFolder(pack) << ": " << missingCount << " of " << count
                         << " levels missing (" << missing << (missingCount > 10 ? ", ..." : "")
                         << ")\n";
                ++problems;
            }
            // upper_bound gives the first number greater than count, so the last regular level is
            // not included. Each level beyond it is a problem of its own, unlike the missing ones.
            for (auto it = have.upper_bound(count); it != have.end(); ++it) {
                call.out << tools::PackFolder(pack) << ": level " << *it << " is beyond the pack's "
                         << count << " levels\n";
                ++problems;
            }
        }
    }
    // One buffer for each Fmt call in the row below, since all their results are used by the same
    // snprintf.
    char a[32], b[32], c[32], d[32], e[32], f[32];
    call.out << "pack      levels unique forced  median  rank(score) rank(blocks) rank(cells) "
                "blocks(mean/max) cells(mean) hardest(fb/fc/la/search) max-nodes\n";
    for (const auto& s : summary.packs) {
        char line[400];
        // The widths follow the header printed above, so a column has to change in both. The four
        // "hardest" numbers are entries 1 to 4 of the array, in the header's order fb, fc, la,
        // search; entry 0 is not shown.
        std::snprintf(line, sizeof line,
                      "%-9s %6d %6d %6d %7s %11s %12s %11s %10s/%-5d %11s %6d/%d/%d/%d %9lld\n",
                      tools::PackFolder(s.pack).c_str(), s.levels, s.unique, s.forcedOnly,
                      Fmt(s.medianScore, a, sizeof a), Fmt(s.scoreRank, b, sizeof b),
                      Fmt(s.blocksRank, c, sizeof c), Fmt(s.cellsRank, d, sizeof d),
                      Fmt(s.meanBlocks, e, sizeof e), s.maxBlocks, Fmt(s.meanCells, f, sizeof f),
                      s.hardest[1], s.hardest[2], s.hardest[3], s.hardest[4],
                      static_cast<long long>(s.maxNodes));
        call.out << line;
    }
    std::vector<tools::CurvePoint> points;
    for (const auto& r : reports) {
        // Only a parsed level with a pack, a number and proved signals becomes a point, so a
        // broken or unproved file cannot bend the curve.
        if (r.parsed && r.pack && r.level > 0 && r.signals.proved)
            points.push_back({*r.pack, r.level, r.signals});
    }
    const tools::CurveReport curve = tools::CheckCurve(points);
    for (const auto& p : curve.problems) {
        call.out << PrintableText(p) << "\n";
        ++problems;
    }
    PrintCurve(call.out, curve);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char tail[200];
    std::snprintf(tail, sizeof tail, "%zu files, %d with one solution, %d problems, %.2f s\n",
                  files.size(), summary.unique, problems, seconds);
    call.out << tail;
    return problems == 0 ? ExitOk : ExitFailed;
}

// Reads and parses one file and reports either failure to err, so callers need only pass on an
// exit code. Only LevelError is caught here.
std::optional<LevelLayout> LoadOne(const Invocation& call, const std::string& file) {
    const auto text = ReadAll(file);
    if (!text) {
        call.err << "vemoctl level: cannot read " << PrintableText(file) << "\n";
        return std::nullopt;
    }
    try {
        return ParseLevel(*text, file);
    } catch (const LevelError& e) {
        call.err << e.what() << "\n";
        return std::nullopt;
    }
}

// `dump FILE` and `solve FILE`: exactly one file, which must read as a level.
int LoadTheOneFile(const Invocation& call, std::optional<LevelLayout>& level) {
    // args still holds the verb at index 0, so two words are the verb and one file. A wrong number
    // of words is ExitUsage, while a file that does not load is ExitFailed.
    if (call.args.size() != 2) {
        call.err << kUsage;
        return ExitUsage;
    }
    level = LoadOne(call, call.args[1]);
    return level ? ExitOk : ExitFailed;
}

int Dump(const Invocation& call) {
    std::optional<LevelLayout> level;
    if (const int rc = LoadTheOneFile(call, level); rc != ExitOk) {
        return rc;
    }
    // The ordered type keeps the keys in the order they are added here, which makes two dumps easy
    // to compare.
    nlohmann::ordered_json j;
    j["bounds"] = {{"rowMin", level->rowMin},
                   {"columnMin", level->columnMin},
                   {"rowMax", level->rowMax},
                   {"columnMax", level->columnMax}};
    nlohmann::json shape = nlohmann::json::array(), preset = nlohmann::json::array();
    // Both ends are included, and the arrays start at the bounds, not at 0: with rowMin 2 and
    // columnMin 1, the first element of the first JSON row is cell 2, 1 of the level. "bounds" is
    // what a reader needs to get back to level coordinates.
    for (int r = level->rowMin; r <= level->rowMax; ++r) {
        nlohmann::json srow = nlohmann::json::array(), prow = nlohmann::json::array();
        for (int c = level->columnMin; c <= level->columnMax; ++c) {
            srow.push_back(level->shape[r][c]);
            prow.push_back(level->preset[r][c]);
        }
        shape.push_back(srow);
        preset.push_back(prow);
    }
    j["shape"] = shape;
    j["preset"] = preset;
    j["numBlock"] = level->numBlock;
    nlohmann::ordered_json blocks = nlohmann::ordered_json::array();
    for (const BlockData& b : level->blocks) {
        nlohmann::ordered_json jb;
        jb["blockId"] = b.blockId;
        jb["blockColor"] = std::string(BlockName(b.blockColor));
        jb["Value"] = b.Value;
        jb["sizeRow"] = b.sizeRow;
        jb["sizeColumn"] = b.sizeColumn;
        jb["fitPosition"] = {b.fitPositionRow, b.fitPositionColumn};
        jb["initialPosition"] = {b.initialPositionRow, b.initialPositionColumn};
        nlohmann::json cells = nlohmann::json::array();
        for (const SingleBlockData& cell : b.singleBlockList) {
            // Two numbers in braces become an array [row, column]; the library makes a key and
            // value of such a pair only when the first is a string and the target an object.
            cells.push_back({cell.rowId, cell.columnId});
        }
        jb["cells"] = cells;
        blocks.push_back(jb);
    }
    j["blocks"] = blocks;
    call.out << j.dump(2) << "\n";
    return ExitOk;
}

int Solve(const Invocation& call) {
    std::optional<LevelLayout> level;
    if (const int rc = LoadTheOneFile(call, level); rc != ExitOk) {
        return rc;
    }
    const tools::Puzzle puzzle = tools::Puzzle::FromLayout(*level);
    // The search is given a limit of 10 solutions and a node limit. At 10 the count is only a
    // lower bound and prints as "10+", so the comparison in the output below must follow this
    // number.
    const tools::SolveResult result = tools::CountSolutions(puzzle, {10, 5'000'000});
    const tools::Rating rating = tools::RateLevel(puzzle);
    call.out << "solutions: " << result.solutions << (result.solutions >= 10 ? "+" : "")
             << (result.hitNodeCap ? " (node cap hit: at least)" : "") << "\n";
    call.out << "search nodes: " << result.nodes << "\n";
    char score[32];
    std::snprintf(score, sizeof score, "%.2f", rating.score);
    call.out << "difficulty: " << score
             << " (hardest step: " << tools::ReasoningName(rating.hardest) << "; forced blocks "
             << rating.forcedBlocks << ", forced cells " << rating.forcedCells << ", look-aheads "
             << rating.lookAheads << ", search nodes " << rating.searchNodes << ")\n";
    if (result.solutions > 0) {
        call.out << "one solution (block: origin row, column):\n";
        // Solution entry i is printed with the colour and size of level block i, so the puzzle has
        // to keep the blocks in the layout's order.
        for (size_t i = 0; i < result.firstSolution.size(); ++i) {
            call.out << "  " << i << " " << BlockName(level->blocks[i].blockColor) << " "
                     << level->blocks[i].sizeRow << "x" << level->blocks[i].sizeColumn << ": "
                     << result.firstSolution[i].first << ", " << result.firstSolution[i].second
                     << "\n";
        }
    }
    // ExitOk means that a solution was found, not that it is the only one. A search that reached
    // its node limit before finding one also ends in ExitFailed.
    return result.solutions > 0 ? ExitOk : ExitFailed;
}

// Makes the packs one after another, easiest to keep apart by their shared state: seen and before
// carry over from pack to pack, so the order of the loop is part of the result. Each pack is
// written as soon as it is made, and files already written stay when a later pack fails.
int Generate(const Invocation& call) {
    tools::GeneratorOptions options;
    std::string out;
    // hardware_concurrency may return 0 when the number is not known, and the maximum turns that
    // into one thread.
    options.threads = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    for (size_t i = 1; i < call.args.size(); ++i) {
        const std::string& a = call.args[i];
        // An option at the end of the line has no value, matches none of the branches and ends in
        // the usage text.
        const bool hasValue = i + 1 < call.args.size();
        if (a == "--seed" && hasValue) {
            const auto v = ParseInt64(call.args[++i]);
            // Negative numbers are refused before the cast, as -1 would otherwise turn into the
            // largest 64-bit value.
            if (!v || *v < 0) {
                call.err << "vemoctl level: --seed needs a whole number\n";
                return ExitUsage;
            }
            options.seed = static_cast<uint64_t>(*v);
        } else if (a == "--threads" && hasValue) {
            const auto v = ParseInt32(call.args[++i]);
            if (!v || *v < 1) {
                call.err << "vemoctl level: --threads needs a positive number\n";
                return ExitUsage;
            }
            options.threads = *v;
        } else if (a == "--out" && hasValue) {
            out = call.args[++i];
        } else {
            call.err << kUsage;
            return ExitUsage;
        }
    }
    if (out.empty()) {
        call.err << kUsage;
        return ExitUsage;
    }
    // Every pack's folder first: one that cannot be made fails at once, not
    // after all the levels were made.
    for (LevelPack p : {LevelPack::JOY, LevelPack::RELAX, LevelPack::HAPPY, LevelPack::DELIGHT,
                        LevelPack::JOURNEY}) {
        const fs::path dir = fs::path(out) / tools::PackFolder(p);
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) {
            call.err << "vemoctl level: cannot make the folder " << dir.string() << ": "
                     << ec.message() << "\n";
            return ExitFailed;
        }
    }
    options.progress = [&](const std::string& line) { call.err << line << "\n"; };
    // Handed to GeneratePack for every pack, so it must live outside the loop.
    std::vector<std::string> seen;
    std::vector<tools::GeneratedLevel> before;
    try {
        for (LevelPack p : {LevelPack::JOY, LevelPack::RELAX, LevelPack::HAPPY, LevelPack::DELIGHT,
                            LevelPack::JOURNEY}) {
            // The first pack has no predecessor and gets a null pointer; each later one gets the
            // levels of the pack made just before it.
            auto levels = tools::GeneratePack(p, options, seen, before.empty() ? nullptr : &before);
            const fs::path dir = fs::path(out) / tools::PackFolder(p);
            std::error_code ec;
            // The folders were made before, but generating takes time and a folder may be gone by
            // now. Making one that still exists is no error.
            fs::create_directories(dir, ec);
            if (ec) {
                call.err << "vemoctl level: cannot make the folder " << dir.string() << ": "
                         << ec.message() << "\n";
                return ExitFailed;
            }
            for (size_t i = 0; i < levels.size(); ++i) {
                // The vector counts from 0 and the files from 1, so levels[0] goes into "1.txt",
                // the plain decimal name that LevelNumberOf accepts.
                std::ofstream file(dir / (std::to_string(i + 1) + ".txt"), std::ios::binary);
                file << FormatLevelText(levels[i].layout);
                file.close();  // a full disk shows when the last bytes go out
                if (!file) {
                    call.err << "vemoctl level: cannot write into " << dir.string() << "\n";
                    return ExitFailed;
                }
            }
            // Has to be counted before the levels are moved into before at the end of the loop
            // body.
            const auto mended =
                std::count_if(levels.begin(), levels.end(), [](const auto& l) { return l.mended; });
            call.err << tools::PackFolder(p) << ": " << levels.size() << " levels (" << mended
                     << " near misses mended)\n";
            before = std::move(levels);
        }
    } catch (const GameError& e) {
        call.err << "vemoctl level: " << e.what() << "\n";
        return ExitFailed;
    }
    return ExitOk;
}

// `plot DIR --out FILE.png`: the curve of the levels under DIR as a PNG.
int Plot(const Invocation& call) {
    // The order is fixed here: exactly the verb, the folder, "--out" and the picture file.
    if (call.args.size() != 4 || call.args[2] != "--out") {
        call.err << kUsage;
        return ExitUsage;
    }
    if (!fs::is_directory(call.args[1])) {
        call.err << "vemoctl level: no such folder: " << PrintableText(call.args[1]) << "\n";
        return ExitUsage;
    }
    std::vector<fs::path> files;
    CollectFiles(call.args[1], files);
    std::vector<tools::CurvePoint> points;
    for (const fs::path& f : files) {
        const auto pack = PackOfFolder(f.parent_path().filename().string());
        const auto text = ReadAll(f);
        // Files outside a pack's folder, files without a level name and files that cannot be read
        // are passed over in silence. A level that is in its place but does not parse ends the
        // whole plot, so the picture does not quietly lack a point.
        if (!pack || !text || LevelNumberOf(f) == 0)
            continue;
        try {
            points.push_back(
                {*pack, LevelNumberOf(f), tools::MeasureSignals(ParseLevel(*text, f.string()))});
        } catch (const LevelError& e) {
            call.err << e.what() << "\n";
            return ExitFailed;
        }
    }
    // Also reached when the folder holds level files that do not lie in folders with pack names.
    if (points.empty()) {
        call.err << "vemoctl level: no pack folders with levels under "
                 << PrintableText(call.args[1]) << "\n";
        return ExitFailed;
    }
    const tools::Picture picture = tools::PlotCurve(tools::CheckCurve(points));
    try {
        art::WriteFile(call.args[3], art::EncodePng(picture.width, picture.height, picture.rgba));
    } catch (const GameError& e) {
        call.err << "vemoctl level: " << e.what() << "\n";
        return ExitFailed;
    }
    return ExitOk;
}

// `daily YYYY-MM-DD --out FILE`: the day's puzzle, written whole or not at all.
// `encode FILE`: the share code of a level file, alone on the last line.
int Encode(const Invocation& call) {
    std::optional<LevelLayout> level;
    if (const int rc = LoadTheOneFile(call, level); rc != ExitOk)
        return rc;
    try {
        const std::string code = EncodeLevelCode(*level);
        // The summary goes first, so that a script can take the last line as the code without
        // parsing anything.
        call.out << "blocks " << level->numBlock << ", " << code.size() << " characters\n"
                 << code << "\n";
        return ExitOk;
    } catch (const GameError& e) {
        call.err << "vemoctl level: " << PrintableText(call.args[1]) << ": " << e.what() << "\n";
        return ExitFailed;
    }
}

// `decode CODE --out FILE`: writes the level only when the whole code checks
// out; a bad code leaves FILE as it was.
int Decode(const Invocation& call) {
    std::string code, out;
    // A flag of its own, rather than a test for an empty code, so an empty code argument reaches
    // the decoder and gets the decoder's message instead of the usage text.
    bool haveCode = false;
    for (size_t i = 1; i < call.args.size(); ++i) {
        // A final "--out" without a value does not match here. It is then either one word too many
        // or taken for the code, and in the second case out is still empty, so both ways end in
        // the usage text.
        if (call.args[i] == "--out" && i + 1 < call.args.size()) {
            out = call.args[++i];
        } else if (!haveCode) {
            code = call.args[i];
            haveCode = true;
        } else {
            call.err << kUsage;
            return ExitUsage;
        }
    }
    if (!haveCode || out.empty()) {
        call.err << kUsage;
        return ExitUsage;
    }
    const LevelCodeResult result = DecodeLevelCode(code);
    if (!result.level) {
        call.err << "vemoctl level: " << LevelCodeMessage(result.problem) << " (" << result.detail
                 << ")\n";
        return ExitFailed;
    }
    std::string error;
    // The text is complete before the write starts, and the write replaces the file as a whole, so
    // a failure does not leave half a level.
    if (!engine::WriteFileAtomically(out, FormatLevelText(*result.level), error)) {
        call.err << "vemoctl level: " << PrintableText(error) << "\n";
        return ExitFailed;
    }
    call.out << "wrote " << PrintableText(out) << " (" << result.level->numBlock << " blocks)\n";
    return ExitOk;
}

// Takes the date and --out in either order, makes the puzzle, writes it to a temporary file and
// renames that onto the target. The summary is printed only after the rename, so a printed line
// means the file is in place.
int Daily(const Invocation& call) {
    std::string dateText, out;
    for (size_t i = 1; i < call.args.size(); ++i) {
        if (call.args[i] == "--out" && i + 1 < call.args.size()) {
            out = call.args[++i];
        } else if (dateText.empty()) {
            dateText = call.args[i];
        } else {
            call.err << kUsage;
            return ExitUsage;
        }
    }
    if (dateText.empty() || out.empty()) {
        call.err << kUsage;
        return ExitUsage;
    }
    // A text that is no date is a wrong argument and gives ExitUsage; trouble in making or writing
    // the puzzle gives ExitFailed.
    const auto date = ParseDate(dateText);
    if (!date) {
        call.err << "vemoctl level: " << PrintableText(dateText)
                 << " is no date (YYYY-MM-DD, from 2000-01-01)\n";
        return ExitUsage;
    }
    try {
        const tools::DailyLevel daily = tools::MakeDailyLevel(*date);
        const fs::path target(out);
        // Placed beside the target so that the rename stays within one file system, where it
        // replaces the old file in a single step. For "today.txt" the temporary file is
        // "today.txt.part".
        const fs::path temporary = target.string() + ".part";
        {
            std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
            file << FormatLevelText(daily.layout);
            file.close();  // a full disk shows when the last bytes go out
            if (!file) {
                std::error_code ignored;
                // The clean-up uses an error code of its own that nobody reads: the failed write
                // is what gets reported, whether or not the remains could be removed.
                fs::remove(temporary, ignored);
                call.err << "vemoctl level: cannot write " << PrintableText(out) << "\n";
                return ExitFailed;
            }
        }
        std::error_code ec;
        // Must come after the stream has been closed and tested, or an incomplete file could
        // replace a good one.
        fs::rename(temporary, target, ec);
        if (ec) {
            // Reusing ec loses the reason of the failed rename, which is fine only because the
            // message below does not print it.
            fs::remove(temporary, ec);
            call.err << "vemoctl level: cannot write " << PrintableText(out) << "\n";
            return ExitFailed;
        }
        // Weekday is used as the index, so it has to count from 0 for Monday to 6 for Sunday.
        static const char* const days[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                            "Friday", "Saturday", "Sunday"};
        call.out << FormatDate(*date) << " (" << days[Weekday(*date)]
                 << "): " << daily.signals.blocks << " blocks, " << daily.signals.cells
                 << " cells, effort " << daily.signals.effort << ", choices "
                 << daily.signals.choices << "\n";
    } catch (const GameError& e) {
        call.err << "vemoctl level: " << e.what() << "\n";
        return ExitFailed;
    }
    return ExitOk;
}

}  // namespace

// Picks the function for the first word and passes the whole call on, verb included, which is why
// the verbs' own loops start at index 1. Help is recognised only as the first word.
int RunLevelCommand(const Invocation& call) {
    // No words at all is a mistake, so the usage goes to err with ExitUsage; asking for help is
    // not, so it goes to out with ExitOk. The test for emptiness must come first, as args[0] does
    // not exist otherwise.
    if (call.args.empty() || call.args[0] == "--help" || call.args[0] == "-h") {
        (call.args.empty() ? call.err : call.out) << kUsage;
        return call.args.empty() ? ExitUsage : ExitOk;
    }
    const std::string& verb = call.args[0];
    if (verb == "check")
        return Check(call);
    if (verb == "dump")
        return Dump(call);
    if (verb == "solve")
        return Solve(call);
    if (verb == "generate")
        return Generate(call);
    if (verb == "daily")
        return Daily(call);
    if (verb == "plot")
        return Plot(call);
    if (verb == "encode")
        return Encode(call);
    if (verb == "decode")
        return Decode(call);
    call.err << "vemoctl level: unknown verb '" << verb << "'\n" << kUsage;
    return ExitUsage;
}

}  // namespace vemo::ctl
