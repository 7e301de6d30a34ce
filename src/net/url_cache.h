// Fetched bodies kept in memory by URL, most recently used kept longest,
// within a byte budget. Pinned URLs are never evicted; pending URLs are being
// fetched by someone, so nobody else fetches them too. Safe from any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace y3d::net {

// Copies the body and content type out and marks the entry used.
bool cache_get(const std::string& url, std::vector<uint8_t>& body, std::string& content_type);
// An empty body or one larger than the budget is not stored (an older entry
// for the URL then stays).
void cache_put(const std::string& url, const std::vector<uint8_t>& body, const std::string& content_type);
// A URL may be pinned before it is cached; unpinning trims at once.
void pin_url(const std::string& url, bool pinned);
// True (and the URL is marked pending) only when it is neither cached nor
// pending already.
bool claim_pending(const std::string& url);
void release_pending(const std::string& url);
size_t cache_budget();
void set_cache_budget(size_t bytes);
size_t cache_bytes();
size_t cache_count();
bool is_cached(const std::string& url);
bool is_pinned(const std::string& url);
// Drops every body; the pinned and pending sets stay.
void clear_cache();

}  // namespace y3d::net
