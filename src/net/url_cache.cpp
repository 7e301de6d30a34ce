#include "net/url_cache.h"

#include <list>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace y3d::net {
namespace {

struct CACHE_ENTRY {
  std::string url;
  std::vector<uint8_t> body;
  std::string content_type;
};

struct URL_CACHE {
  std::mutex mutex;
  std::list<CACHE_ENTRY> entries;  // most recently used first
  std::unordered_map<std::string, std::list<CACHE_ENTRY>::iterator> index;
  size_t total = 0;
  size_t budget = 134217728;
  std::unordered_set<std::string> pinned;
  std::unordered_set<std::string> pending;
};

// Loader threads may still use it while the process exits: made once, never
// freed.
URL_CACHE& cache() {
  static URL_CACHE* c = new URL_CACHE;
  return *c;
}

void remove_entry(URL_CACHE& c, std::list<CACHE_ENTRY>::iterator it) {
  c.total -= it->body.size();
  c.index.erase(it->url);
  c.entries.erase(it);
}

// From the least recently used end toward the front, dropping unpinned
// entries while over budget; the newest entry goes too when only pinned ones
// and it remain and they do not fit.
void trim(URL_CACHE& c) {
  auto it = c.entries.end();
  while (c.total > c.budget && it != c.entries.begin()) {
    --it;
    if (c.pinned.count(it->url)) continue;
    auto next = std::next(it);
    remove_entry(c, it);
    it = next;
  }
}

}  // namespace

bool cache_get(const std::string& url, std::vector<uint8_t>& body, std::string& content_type) {
  URL_CACHE& c = cache();
  std::lock_guard<std::mutex> hold(c.mutex);
  auto found = c.index.find(url);
  if (found == c.index.end()) return false;
  c.entries.splice(c.entries.begin(), c.entries, found->second);
  body = found->second->body;
  content_type = found->second->content_type;
  return true;
}

void cache_put(const std::string& url, const std::vector<uint8_t>& body, const std::string& content_type) {
  URL_CACHE& c = cache();
  std::lock_guard<std::mutex> hold(c.mutex);
  if (body.empty() || body.size() > c.budget) return;
  auto found = c.index.find(url);
  if (found != c.index.end()) remove_entry(c, found->second);
  c.entries.push_front(CACHE_ENTRY{url, body, content_type});
  c.index[url] = c.entries.begin();
  c.total += body.size();
  trim(c);
}

void pin_url(const std::string& url, bool pinned) {
  URL_CACHE& c = cache();
  std::lock_guard<std::mutex> hold(c.mutex);
  if (pinned) {
    c.pinned.insert(url);
  } else {
    c.pinned.erase(url);
    trim(c);
  }
}

bool claim_pending(const std::string& url) {
  URL_CACHE& c = cache();
  std::lock_guard<std::mutex> hold(c.mutex);
  if (c.index.count(url) || c.pending.count(url)) return false;
  c.pending.insert(url);
  return true;
}

void release_pending(const std::string& url) {
  URL_CACHE& c = cache();
  std::lock_guard<std::mutex> hold(c.mutex);
  c.pending.erase(url);
}

size_t cache_budget() {
  URL_CACHE& c = cache();
  std::lock_guard<std::mutex> hold(c.mutex);
  return c.budget;
}

void set_cache_budget(size_t bytes) {
  URL_CACHE& c = cache();
  std::lock_guard<std::mutex> hold(c.mutex);
  c.budget = bytes;
  trim(c);
}

size_t cache_bytes() {
  URL_CACHE& c = cache();
  std::lock_guard<std::mutex> hold(c.mutex);
  return c.total;
}

size_t cache_count() {
  URL_CACHE& c = cache();
  std::lock_guard<std::mutex> hold(c.mutex);
  return c.entries.size();
}

bool is_cached(const std::string& url) {
  URL_CACHE& c = cache();
  std::lock_guard<std::mutex> hold(c.mutex);
  return c.index.count(url) != 0;
}

bool is_pinned(const std::string& url) {
  URL_CACHE& c = cache();
  std::lock_guard<std::mutex> hold(c.mutex);
  return c.pinned.count(url) != 0;
}

void clear_cache() {
  URL_CACHE& c = cache();
  std::lock_guard<std::mutex> hold(c.mutex);
  c.entries.clear();
  c.index.clear();
  c.total = 0;
}

}  // namespace y3d::net
