// The server's routes, apart from the HTTP transport so that tests and the
// fuzz target drive them directly. Every /v1/ route but signing in and
// spending a link code needs "Authorization: Bearer DEVICE.SECRET"; every
// refusal is a 4xx with {"error": CODE, "message": TEXT} and changes nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "server/Store.h"

namespace vemo::server {

struct Limits {
    size_t requestBytes = 128 * 1024;
    size_t saveDataBytes = 64 * 1024;
    size_t descriptionBytes = 200;
    size_t nameBytes = 64;
    // Requests per second kept up, and the burst allowed, per address and
    // per account.
    double ratePerSecond = 50;
    double rateBurst = 200;
    int64_t linkCodeMs = 10 * 60 * 1000;
    size_t topCount = 100;
    size_t aroundRadius = 5;
};

struct ApiRequest {
    std::string method;
    std::string path;  // without the query
    std::string authorization;
    std::string body;
    std::string address;
};

struct ApiResponse {
    int status = 200;
    nlohmann::json body;
    std::string account;  // who asked, for the log (never a secret)
};

// A token bucket per key; a key left alone long enough is forgotten.
class RateLimiter {
public:
    RateLimiter(double perSecond, double burst) : perSecond_(perSecond), burst_(burst) {}
    bool Allow(const std::string& key, int64_t nowMs);

private:
    struct Bucket {
        double tokens;
        int64_t lastMs;
    };
    double perSecond_;
    double burst_;
    std::mutex mutex_;
    std::map<std::string, Bucket> buckets_;
};

class Api {
public:
    using Clock = std::function<int64_t()>;  // milliseconds since 1970
    Api(Store& store, Limits limits, Clock clock = {});

    ApiResponse Handle(const ApiRequest& request);
    const Limits& GetLimits() const { return limits_; }

private:
    ApiResponse Route(const ApiRequest& request, int64_t nowMs);
    std::optional<std::string> Authenticate(const ApiRequest& request);

    Store& store_;
    Limits limits_;
    Clock clock_;
    RateLimiter perAddress_;
    RateLimiter perAccount_;
};

// Fresh random ids and secrets, and the one-way hash the store keeps.
std::string RandomHex(size_t bytes);
std::string HashSecret(std::string_view secret);
std::string NewLinkCode();

ApiResponse Error(int status, std::string code, std::string message);

}  // namespace vemo::server
