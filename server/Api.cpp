/*
 * Answers the game server's HTTP API: accounts, device linking, saved games, scores, leaderboards
 * and achievements, as JSON over a Store. Handle throttles by address, checks the body size and
 * calls Route, turning a StoreError into a 503. Route serves the health check, then the two routes
 * that hand out tokens, and asks Authenticate for an account before the rest of /v1/. Token
 * secrets and link codes reach the store as hashes from HashSecret, so making and checking them
 * must use the same function. The Api constructor starts libsodium, which the random and hash
 * helpers rely on.
 */
#include "server/Api.h"

#include <sodium.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace vemo::server {
namespace {

using nlohmann::json;

// Also the upper bound for an achievement's unlock time. It is below 2^53 (about 9 x 10^15), so a
// client that reads JSON numbers as doubles still holds such values exactly.
constexpr int64_t MaxScore = 1'000'000'000'000'000;
constexpr int64_t MaxPlayedMs = 100'000'000'000'000;  // about 3 000 years

// A saved game, board or achievement name: 1 to 64 of A-Z a-z 0-9 _ - .,
// not starting with ".".
bool GoodId(std::string_view s) {
    // The empty test comes first because s[0] is read after it. With "/" not among the allowed
    // characters and a leading "." refused, neither ".." nor a nested path passes as a name.
    if (s.empty() || s.size() > 64 || s[0] == '.') {
        return false;
    }
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

// A text shown to people: within `limit` bytes, no control characters (the
// JSON reader has already refused bad UTF-8).
bool GoodText(std::string_view s, size_t limit, bool allowEmpty) {
    if (s.size() > limit || (!allowEmpty && s.empty())) {
        return false;
    }
    return std::none_of(s.begin(), s.end(), [](char c) {
        // Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as
        // negative, hence below 0x20, and refuse accented letters.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

// Cuts the path at each "/", starting at 1 to skip the leading one: "/v1/saves/a" gives "v1",
// "saves", "a". Empty parts are kept, so "/v1/me/" has three parts, the last one empty, and does
// not match the two-part route "me".
std::vector<std::string> Split(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 1;
    while (start <= path.size()) {
        const size_t end = path.find('/', start);
        const size_t stop = end == std::string_view::npos ? path.size() : end;
        parts.emplace_back(path.substr(start, stop - start));
        start = stop + 1;
    }
    return parts;
}

std::optional<json> ParseBody(const std::string& body) {
    // A request without a body counts as {}, so a plain GET passes here and the field readers
    // simply find nothing.
    if (body.empty()) {
        return json::object();
    }
    // Depth is bounded by the request size; an exception-free parse refuses
    // bad JSON and bad UTF-8 alike.
    json value = json::parse(body, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        return std::nullopt;
    }
    return value;
}

// A member that must be a string or an integer in range, when present.
std::optional<std::string> StringField(const json& body, const char* name) {
    // A missing member and one of the wrong type both give nullopt; callers that must tell them
    // apart test contains() first.
    const auto it = body.find(name);
    if (it == body.end() || !it->is_string()) {
        return std::nullopt;
    }
    return it->get<std::string>();
}
std::optional<int64_t> IntField(const json& body, const char* name, int64_t lo, int64_t hi) {
    const auto it = body.find(name);
    if (it == body.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    // Numbers above the int64_t range are held as unsigned and would wrap in the conversion below,
    // 2^64 - 1 becoming -1, so they are compared as unsigned first. This needs `hi` to be
    // non-negative, as it is in each call here.
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(hi)) {
        return std::nullopt;
    }
    const int64_t v = it->get<int64_t>();
    if (v < lo || v > hi) {
        return std::nullopt;
    }
    return v;
}

std::string ToBase64(std::string_view bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}
std::optional<std::string> FromBase64(std::string_view text, size_t limit) {
    // Room for three bytes per full group of four characters, plus three for a partial group: 8
    // characters get 9 bytes and decode to at most 6.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // Because `end` is passed, libsodium stops at the first character it can't take and may still
    // report success, so the text is valid only if `end` reached its end. The limit applies to the
    // decoded bytes, not to the text.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size() || length > limit) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

json SaveJson(const SaveRecord& s, bool withData) {
    json j = {{"name", s.name},         {"version", s.version},
              {"playedMs", s.playedMs}, {"description", s.description},
              {"device", s.device},     {"modifiedMs", s.modifiedMs}};
    if (withData) {
        j["data"] = ToBase64(s.data);
    }
    return j;
}

json RankJson(const std::vector<RankedScore>& rows) {
    json out = json::array();
    for (const RankedScore& r : rows) {
        out.push_back(
            {{"rank", r.rank}, {"account", r.accountId}, {"name", r.name}, {"score", r.score}});
    }
    return out;
}

ApiResponse Ok(json body) {
    return ApiResponse{200, std::move(body), {}};
}

ApiResponse BadField(const char* field, std::string what) {
    return Error(400, "bad_field", std::string("\"") + field + "\" " + what);
}

}  // namespace

ApiResponse Error(int status, std::string code, std::string message) {
    return ApiResponse{
        status, json{{"error", std::move(code)}, {"message", std::move(message)}}, {}};
}

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    // sodium_bin2hex writes two digits per byte and a NUL, which pop_back then drops: 16 bytes
    // give 32 characters.
    std::string hex(bytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    hex.pop_back();
    return hex;
}

std::string HashSecret(std::string_view secret) {
    // The secrets are 256 random bits (link codes live 10 minutes and are
    // rate limited): a fast keyless BLAKE2b is enough, and a password hash
    // on every request would cost more CPU than the request itself.
    unsigned char digest[crypto_generichash_BYTES];
    // No key and no salt: the same secret gives the same 64 hex digits each time, which is what
    // lets a link code be found by its hash.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size(), nullptr, 0);
    char hex[crypto_generichash_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::string NewLinkCode() {
    // No 0/O or 1/I, so it reads aloud and types back without doubt.
    static constexpr char Alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string code;
    for (int i = 0; i < 8; ++i) {
        // `sizeof Alphabet - 1` leaves out the literal's NUL, so the draw is even over 32
        // characters, and eight of them give 2^40 codes. The letters are all upper case, which the
        // link route counts on when it folds what was typed.
        code += Alphabet[randombytes_uniform(sizeof Alphabet - 1)];
    }
    return code;
}

// A token bucket per key: an allowed request takes one token, and time gives them back at
// `perSecond_` up to `burst_`. At 5 per second, a bucket left with 0.5 holds 1.5 after 200 ms,
// allows a request and keeps 0.5. The lock covers the whole call, since purge, refill and
// withdrawal all work on the shared map.
bool RateLimiter::Allow(const std::string& key, int64_t nowMs) {
    std::lock_guard lock(mutex_);
    if (buckets_.size() > 100'000) {
        // Forget the keys that have filled up again: they lose nothing.
        std::erase_if(buckets_, [&](const auto& kv) {
            return kv.second.tokens + (nowMs - kv.second.lastMs) / 1000.0 * perSecond_ >= burst_;
        });
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, nowMs});
    Bucket& b = it->second;
    if (!fresh) {
        b.tokens = std::min(burst_, b.tokens + (nowMs - b.lastMs) / 1000.0 * perSecond_);
        b.lastMs = std::max(b.lastMs, nowMs);
    }
    if (b.tokens < 1) {
        return false;
    }
    b.tokens -= 1;
    return true;
}

Api::Api(Store& store, Limits limits, Clock clock)
    : store_(store),
      limits_(limits),
      clock_(clock ? std::move(clock)
                   : [] {
                         return std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                             .count();
                     }),
      perAddress_(limits.ratePerSecond, limits.rateBurst),
      perAccount_(limits.ratePerSecond, limits.rateBurst) {
    // sodium_init returns 1 when the library is already started, so a second Api is fine and only
    // a negative result is a failure.
    if (sodium_init() < 0) {
        throw StoreError("libsodium could not start");
    }
}

// Splits "Bearer <device>.<secret>" at the first dot, finds the device and compares the hash of
// the secret with the stored one. Device ids are made as "d-" and hex digits, so they hold no dot
// of their own. An unknown device and a wrong secret both give nullopt, so the reply doesn't tell
// them apart.
std::optional<std::string> Api::Authenticate(const ApiRequest& request) {
    constexpr std::string_view Bearer = "Bearer ";
    std::string_view value = request.authorization;
    if (value.substr(0, Bearer.size()) != Bearer) {
        return std::nullopt;
    }
    value.remove_prefix(Bearer.size());
    const size_t dot = value.find('.');
    // Bounds what is looked up and hashed. A token issued here fits well: 34 characters of device
    // id, the dot and 64 of secret make 99.
    if (dot == std::string_view::npos || dot > 64 || value.size() > 256) {
        return std::nullopt;
    }
    const std::optional<DeviceRecord> device = store_.FindDevice(std::string(value.substr(0, dot)));
    if (!device) {
        return std::nullopt;
    }
    const std::string hash = HashSecret(value.substr(dot + 1));
    // sodium_memcmp reads the same number of bytes from both sides, so the lengths have to match
    // first. Its time doesn't depend on where the two differ.
    if (hash.size() != device->secretHash.size() ||
        sodium_memcmp(hash.data(), device->secretHash.data(), hash.size()) != 0) {
        return std::nullopt;
    }
    return device->accountId;
}

ApiResponse Api::Handle(const ApiRequest& request) {
    // Read once, so the rate limits, expiry times and stored times of one request agree.
    const int64_t now = clock_();
    // The health check (a load balancer's, every few seconds) is never throttled.
    if (request.path != "/healthz" && !perAddress_.Allow("a:" + request.address, now)) {
        return Error(429, "rate_limited", "too many requests from this address: slow down");
    }
    if (request.body.size() > limits_.requestBytes) {
        return Error(413, "too_large", "the request body is larger than the server takes");
    }
    try {
        return Route(request, now);
    } catch (const StoreError&) {
        return Error(503, "store_unavailable", "the store could not complete the request");
    }
}

ApiResponse Api::Route(const ApiRequest& req, int64_t now) {
    if (req.path == "/healthz") {
        if (req.method != "GET") {
            return Error(405, "method_not_allowed", "use GET");
        }
        return store_.Healthy() ? Ok({{"ok", true}})
                                : Error(503, "store_unavailable", "the store does not answer");
    }
    const std::vector<std::string> p = Split(req.path);
    if (p.size() < 2 || p[0] != "v1") {
        return Error(404, "not_found", "no such route: the API lives under /v1/");
    }
    // Parsed ahead of the route match and of authentication, so a malformed body gets 400 even on
    // a GET or without a token.
    const std::optional<json> body = ParseBody(req.body);
    if (!body) {
        return Error(400, "bad_json", "the body must be one JSON object in UTF-8");
    }
    const std::string& m = req.method;

    // The two routes a device calls before it has a token.
    if (p.size() == 2 && p[1] == "accounts") {
        if (m != "POST") {
            return Error(405, "method_not_allowed", "use POST");
        }
        // A missing or non-string name becomes "Player"; an empty string is kept and then refused
        // by GoodText.
        std::string name = StringField(*body, "name").value_or("Player");
        if (!GoodText(name, limits_.nameBytes, false)) {
            return BadField("name", "must be 1 to 64 bytes without control characters");
        }
        const std::string account = "a-" + RandomHex(16);
        const std::string device = "d-" + RandomHex(16);
        // The plain secret goes out in this reply alone: the store receives its hash, so a lost
        // token can't be read back from there.
        const std::string secret = RandomHex(32);
        store_.CreateAccount(account, name, device, HashSecret(secret), now);
        ApiResponse r = Ok({{"account", account},
                            {"name", name},
                            {"device", device},
                            {"token", device + "." + secret}});
        r.account = account;
        return r;
    }
    if (p.size() == 2 && p[1] == "link") {
        if (m != "POST") {
            return Error(405, "method_not_allowed", "use POST");
        }
        std::optional<std::string> code = StringField(*body, "code");
        if (!code || code->empty() || code->size() > 32) {
            return BadField("code", "must be the code shown on the other device");
        }
        std::string upper;
        // Brings what was typed to the form NewLinkCode made, since only an identical text gives
        // the same hash: "abcd-efg2" becomes "ABCDEFG2". The 32-character limit above counts
        // spaces and hyphens too.
        for (char c : *code) {
            if (c != ' ' && c != '-') {
                upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            }
        }
        const std::string device = "d-" + RandomHex(16);
        const std::string secret = RandomHex(32);
        const std::optional<std::string> account =
            store_.UseLinkCode(HashSecret(upper), now, device, HashSecret(secret));
        if (!account) {
            return Error(401, "bad_link_code",
                         "the code is unknown, already used or expired: show a new one");
        }
        const std::optional<AccountSummary> summary = store_.FindAccount(*account);
        ApiResponse r = Ok({{"account", *account},
                            {"name", summary ? summary->name : std::string()},
                            {"device", device},
                            {"token", device + "." + secret}});
        r.account = *account;
        return r;
    }

    // The remaining routes need an account, so an unknown path under /v1/ gets 401 without a valid
    // token and 404 with one.
    const std::optional<std::string> account = Authenticate(req);
    if (!account) {
        return Error(401, "unauthorized", "sign in first: this route needs a valid token");
    }
    // A second bucket, spent on top of the address's: it bounds one account used from many
    // addresses. The account is known by now, so this refusal carries it too.
    if (!perAccount_.Allow(*account, now)) {
        ApiResponse r = Error(429, "rate_limited", "too many requests for this account: slow down");
        r.account = *account;
        return r;
    }
    // A lambda, so that the many returns inside lead to the one place below that sets `account` on
    // the response.
    ApiResponse r = [&]() -> ApiResponse {
        if (p.size() == 2 && p[1] == "me") {
            if (m == "GET") {
                const std::optional<AccountSummary> a = store_.FindAccount(*account);
                return Ok({{"account", *account}, {"name", a ? a->name : std::string()}});
            }
            if (m == "PUT") {
                const std::optional<std::string> name = StringField(*body, "name");
                if (!name || !GoodText(*name, limits_.nameBytes, false)) {
                    return BadField("name", "must be 1 to 64 bytes without control characters");
                }
                store_.Rename(*account, *name);
                return Ok({{"account", *account}, {"name", *name}});
            }
            return Error(405, "method_not_allowed", "use GET or PUT");
        }
        if (p.size() == 2 && p[1] == "link-codes") {
            if (m != "POST") {
                return Error(405, "method_not_allowed", "use POST");
            }
            const std::string code = NewLinkCode();
            store_.AddLinkCode(*account, HashSecret(code), now + limits_.linkCodeMs);
            return Ok({{"code", code}, {"expiresMs", now + limits_.linkCodeMs}});
        }
        if (p[1] == "saves") {
            if (p.size() == 2) {
                if (m != "GET") {
                    return Error(405, "method_not_allowed", "use GET");
                }
                json list = json::array();
                for (const SaveRecord& s : store_.ListSaves(*account)) {
                    list.push_back(SaveJson(s, false));
                }
                return Ok({{"saves", list}, {"limit", SavedGamesPerAccount}});
            }
            // The name is checked before the method, so a bad name gets 404 whatever the method;
            // "/v1/saves/" ends here too, with an empty name.
            if (p.size() != 3 || !GoodId(p[2])) {
                return Error(404, "not_found",
                             "a saved game's name is 1 to 64 of A-Z a-z 0-9 _ - .");
            }
            const std::string& name = p[2];
            if (m == "GET") {
                const std::optional<SaveRecord> s = store_.GetSave(*account, name);
                return s ? Ok(SaveJson(*s, true))
                         : Error(404, "not_found", "no saved game of that name");
            }
            if (m == "DELETE") {
                return store_.DeleteSave(*account, name)
                           ? Ok({{"deleted", name}})
                           : Error(404, "not_found", "no saved game of that name");
            }
            if (m != "PUT") {
                return Error(405, "method_not_allowed", "use GET, PUT or DELETE");
            }
            SaveWrite w;
            w.name = name;
            const std::optional<int64_t> base =
                IntField(*body, "baseVersion", 0, std::numeric_limits<int64_t>::max());
            const std::optional<int64_t> played = IntField(*body, "playedMs", 0, MaxPlayedMs);
            const std::optional<std::string> data = StringField(*body, "data");
            // Optional, yet checked when given: an absent member becomes an empty text, while one
            // that isn't a string becomes nullopt and is refused below. `device` works the same
            // way.
            const std::optional<std::string> description = body->contains("description")
                                                               ? StringField(*body, "description")
                                                               : std::optional<std::string>("");
            const std::optional<std::string> device = body->contains("device")
                                                          ? StringField(*body, "device")
                                                          : std::optional<std::string>("");
            if (!base) {
                return BadField("baseVersion", "must be the version read (0 for none)");
            }
            if (!played) {
                return BadField("playedMs", "must be a whole number of milliseconds");
            }
            if (!description || !GoodText(*description, limits_.descriptionBytes, true)) {
                return BadField("description", "must be at most 200 bytes of text");
            }
            if (!device || (!device->empty() && !GoodId(*device))) {
                return BadField("device", "must be 1 to 64 of A-Z a-z 0-9 _ - .");
            }
            // Missing data, bad base64 and too many bytes end in the same error. PutSave comes
            // after all these checks, so a refused field leaves the stored game as it was.
            const std::optional<std::string> bytes =
                data ? FromBase64(*data, limits_.saveDataBytes) : std::nullopt;
            if (!bytes) {
                return BadField("data", "must be base64 of at most 64 KiB");
            }
            w.baseVersion = static_cast<uint64_t>(*base);
            w.playedMs = *played;
            w.description = *description;
            w.device = *device;
            w.data = *bytes;
            const SaveResult result = store_.PutSave(*account, w, now);
            // KeptStored is a 200 as well: the client has to read "kept" to learn whose game
            // stands. In that case the reply includes the stored game's data, so no further GET is
            // needed to load it.
            switch (result.outcome) {
                case SaveOutcome::Written:
                    return Ok({{"kept", "yours"}, {"save", SaveJson(result.stored, false)}});
                case SaveOutcome::KeptStored:
                    return Ok({{"kept", "stored"}, {"save", SaveJson(result.stored, true)}});
                case SaveOutcome::TooMany:
                    return Error(409, "too_many_saves",
                                 "an account keeps at most 5 saved games: delete one first");
                case SaveOutcome::AheadOfStore:
                    return Error(409, "unknown_version",
                                 "the base version is newer than the server's: read it again");
            }
        }
        if (p[1] == "scores" && p.size() == 3 && GoodId(p[2])) {
            if (m != "PUT") {
                return Error(405, "method_not_allowed", "use PUT");
            }
            const std::optional<int64_t> score = IntField(*body, "score", 0, MaxScore);
            if (!score) {
                return BadField("score", "must be a whole number from 0");
            }
            return Ok({{"board", p[2]}, {"best", store_.ReportScore(*account, p[2], *score, now)}});
        }
        // Matches GET only; another method on the bare "scores" falls through to the 404 at the
        // end.
        if (p[1] == "scores" && p.size() == 2 && m == "GET") {
            json out = json::object();
            for (const auto& [board, score] : store_.Scores(*account)) {
                out[board] = score;
            }
            return Ok({{"scores", out}});
        }
        if (p[1] == "leaderboards" && p.size() == 3 && GoodId(p[2])) {
            if (m != "GET") {
                return Error(405, "method_not_allowed", "use GET");
            }
            return Ok({{"board", p[2]},
                       {"top", RankJson(store_.Top(p[2], limits_.topCount))},
                       {"around", RankJson(store_.Around(p[2], *account, limits_.aroundRadius))}});
        }
        if (p[1] == "achievements") {
            if (p.size() == 2 && m == "GET") {
                json out = json::object();
                for (const auto& [id, at] : store_.Achievements(*account)) {
                    out[id] = at;
                }
                return Ok({{"achievements", out}});
            }
            if (p.size() == 3 && GoodId(p[2])) {
                if (m != "PUT") {
                    return Error(405, "method_not_allowed", "use PUT");
                }
                // Without the field the server's time is used; a value that is given but out of
                // range or not an integer is refused rather than replaced.
                const std::optional<int64_t> at = body->contains("unlockedMs")
                                                      ? IntField(*body, "unlockedMs", 0, MaxScore)
                                                      : std::optional<int64_t>(now);
                if (!at) {
                    return BadField("unlockedMs", "must be milliseconds since 1970");
                }
                return Ok(
                    {{"achievement", p[2]}, {"unlockedMs", store_.Unlock(*account, p[2], *at)}});
            }
        }
        return Error(404, "not_found", "no such route under /v1/");
    }();
    r.account = *account;
    return r;
}

}  // namespace vemo::server
