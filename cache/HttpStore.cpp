// The HTTP store on libcurl's easy interface: one handle per store, reset
// between requests so its connection is reused.
#include "HttpStore.h"

#include "BlobFiles.h"

#include "core/Sha256.h"

#include <QUrl>

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

namespace kelt::cache {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Carries the store's GET, HEAD and PUT requests over one curl handle. Each public call checks the
// name and the store's flags, fills one of these requests and passes it to Perform, which hands
// its address to the curl callbacks and returns a Response. The caller turns success, and a 404 on
// a read, into a reply itself and leaves the rest to Trouble. The flags outlive the call and are
// never reset: m_down ends further requests, m_writesOff ends writes, and the others keep a
// message from being repeated.
struct HttpStore::Request {
  enum class Method { Get, Head, Put };
  Method method = Method::Get;
  std::string url;
  // Where a GET's body goes, one of the two.
  std::string* intoText = nullptr;
  std::FILE* intoFile = nullptr;
  // What a PUT sends, one of the two.
  std::string_view fromText;
  std::FILE* fromFile = nullptr;
  curl_off_t uploadSize = 0;
  // Small requests are bounded as a whole, bodies by their stalls only.
  bool bodyOfAnySize = false;

  // Transfer state for the callbacks.
  std::size_t textOffset = 0;
  // -1 until the first progress call, which sets the baseline without counting bytes.
  curl_off_t lastMoved = -1;
  Clock::time_point lastProgress;
  std::chrono::milliseconds stall{0};
  TransferControl* control = nullptr;
  // Set by the body callbacks when the local file fails. Curl reports that as a failed transfer
  // too, so Perform needs this to tell a disk fault from a server fault.
  bool sinkFailed = false;
  bool cancelled = false;
};

// What Perform learned. The status decides the reply only when code is CURLE_OK; a length of -1
// means the server gave none.
struct HttpStore::Response {
  CURLcode code = CURLE_OK;
  long status = 0;
  curl_off_t length = -1;
  std::string error;
  bool localFault = false;
};

namespace {

// The class holds the handle as void*, so its header does not need curl.h.
CURL* Handle(void* p) {
  return static_cast<CURL*>(p);
}

using Request = HttpStore::Request;

std::size_t WriteBody(char* data, std::size_t size, std::size_t count,
                      void* user) {
  auto* r = static_cast<Request*>(user);
  const std::size_t bytes = size * count;
  if (r->intoText) {
    r->intoText->append(data, bytes);
    return bytes;
  }
  // Returning fewer bytes than were given makes curl end the transfer with an error. With neither
  // sink set, as for HEAD and PUT, the body is dropped but reported as taken.
  if (r->intoFile && std::fwrite(data, 1, bytes, r->intoFile) != bytes) {
    r->sinkFailed = true;
    return 0;
  }
  return bytes;
}

std::size_t ReadBody(char* data, std::size_t size, std::size_t count,
                     void* user) {
  auto* r = static_cast<Request*>(user);
  const std::size_t room = size * count;
  if (r->fromFile) {
    const std::size_t got = std::fread(data, 1, room, r->fromFile);
    // A short read is normal at the end of the file; only ferror tells a fault from it.
    if (got < room && std::ferror(r->fromFile)) {
      r->sinkFailed = true;
      return CURL_READFUNC_ABORT;
    }
    return got;
  }
  // With 100 bytes of text and room for 64, successive calls return 64, 36 and then 0, which to
  // curl is the end of the body.
  const std::size_t n = std::min(room, r->fromText.size() - r->textOffset);
  std::copy_n(r->fromText.data() + r->textOffset, n, data);
  r->textOffset += n;
  return n;
}

// Ends a transfer that has moved no byte for the timeout.
int Progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t,
             curl_off_t uploaded) {
  auto* r = static_cast<Request*>(user);
  const curl_off_t moved = downloaded + uploaded;
  const auto now = Clock::now();
  // Tested before any movement is looked at, so a transfer that is still moving stops as well. A
  // nonzero return makes curl end with CURLE_ABORTED_BY_CALLBACK.
  if (r->control != nullptr && r->control->cancelled.load()) {
    r->cancelled = true;
    return 1;
  }
  if (moved != r->lastMoved) {
    // Curl gives running totals, so only the difference is added: totals of 0, 1000 and 1500 add
    // 1000 and then 500. A total that drops becomes the new baseline and subtracts nothing.
    if (r->control != nullptr && moved > r->lastMoved && r->lastMoved >= 0)
      r->control->moved += moved - r->lastMoved;
    r->lastMoved = moved;
    r->lastProgress = now;
    return 0;
  }
  // Only silence counts: with a stall of 5000 ms, a blob that moves some bytes every 4 seconds
  // goes on however long it takes.
  return now - r->lastProgress > r->stall ? 1 : 0;
}

std::string StatusText(long status) {
  switch (status) {
  case 401:
    return "401: the server wants credentials it accepts (see TokenFile)";
  case 403:
    return "403: the server forbids it";
  case 413:
    return "413: the server takes no entry this large";
  default:
    return std::to_string(status);
  }
}

} // namespace

HttpStore::HttpStore(HttpStoreConfig config) : m_config(std::move(config)) {
  // Curl's global setup belongs to the process, so it runs once however many stores are made.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  // Requests append "ac/" or "cas/" directly, so a base ending in "/kelt" has to become "/kelt/"
  // or the two names would run together.
  if (!m_config.url.empty() && m_config.url.back() != '/')
    m_config.url += '/';
  // Only this copy, used in messages, loses the user name and password; requests are built from
  // m_config.url.
  m_where = QUrl(QString::fromStdString(m_config.url))
                .toString(QUrl::RemoveUserInfo)
                .toStdString();
  m_curl = curl_easy_init();
}

HttpStore::~HttpStore() {
  curl_easy_cleanup(Handle(m_curl));
}

std::string HttpStore::Name() const {
  return KindName(StoreKind::Http) + " " + m_where;
}

HttpStore::Response HttpStore::Perform(Request& request) {
  Response response;
  // Tested before curl is touched, so no connection is started once the run is ending. Setting
  // m_down makes later calls fail before they get here.
  if (m_config.control && m_config.control->cancelled.load()) {
    response.code = CURLE_ABORTED_BY_CALLBACK;
    response.error = "stopped as KELT ends";
    m_down = true;
    return response;
  }
  CURL* c = Handle(m_curl);
  if (!c) {
    response.code = CURLE_FAILED_INIT;
    response.error = "the HTTP client could not start";
    return response;
  }
  // Clears the options of the previous request, so a HEAD's missing body or a PUT's upload does
  // not carry over, while live connections are kept.
  curl_easy_reset(c);
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Keeps curl from using signals for its timeouts, which do not suit a process with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Never carry credentials to another host.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  const long timeout = static_cast<long>(m_config.timeout.count());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeout);
  // A limit on the whole transfer would cut off a large blob on a slow line; such requests rely on
  // the stall test in Progress instead.
  if (!request.bodyOfAnySize)
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeout);
  request.stall = m_config.timeout;
  request.lastProgress = Clock::now();
  request.control = m_config.control.get();
  // Curl calls the progress function only with this switched off; without it neither a stall nor a
  // cancel would be noticed.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &request);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &request);

  curl_slist* headers = nullptr;
  const Credentials& who = m_config.credentials;
  if (who.kind == Credentials::Kind::Bearer) {
    headers = curl_slist_append(
        headers, ("Authorization: Bearer " + who.secret).c_str());
  } else if (who.kind == Credentials::Kind::Basic) {
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(c, CURLOPT_USERPWD, who.secret.c_str());
  }
  switch (request.method) {
  case Request::Method::Get:
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    break;
  case Request::Method::Head:
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    break;
  case Request::Method::Put:
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadBody);
    curl_easy_setopt(c, CURLOPT_READDATA, &request);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, request.uploadSize);
    break;
  }
  if (headers)
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

  response.code = curl_easy_perform(c);
  // Curl refers to the list during the transfer and does not copy it, so it can be freed only now.
  curl_slist_free_all(headers);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &response.length);
  if (response.code != CURLE_OK) {
    response.localFault = request.sinkFailed;
    // A cancel and a stall both end with the same curl code, so the flag has to be looked at
    // first.
    if (request.cancelled)
      response.error = "stopped as KELT ends";
    else if (response.code == CURLE_ABORTED_BY_CALLBACK)
      response.error = "no data moved for " + std::to_string(timeout) + " ms";
    else
      response.error = errorText[0] ? std::string(errorText)
                                    : curl_easy_strerror(response.code);
    // A local file that fails says nothing about the server, which stays in use for later calls.
    if (!response.localFault)
      m_down = true;
  }
  return response;
}

// The message is empty because the request that set m_down has already reported the reason.
StoreReply HttpStore::Down() const {
  return StoreReply::Fault({});
}

StoreReply HttpStore::ReadOnly() {
  if (m_readOnlySaid)
    return StoreReply::Fault({});
  m_readOnlySaid = true;
  return StoreReply::Fault(Name() +
                           " is read-only (writing to it is a setting): "
                           "nothing is written to it in this run");
}

StoreReply HttpStore::BadName(std::string_view name) const {
  return StoreReply::Fault(Name() + ": \"" + std::string(name) +
                           "\" is not a key or digest");
}

// Maps a request that did not succeed to a Fault and sets the flags that later calls look at.
// Refused reads are silenced after the first but still tried, unlike writes after a 401 or 403.
StoreReply HttpStore::Trouble(const Response& response, bool write) {
  if (response.code != CURLE_OK) {
    if (response.localFault)
      return StoreReply::Fault(Name() + ": a local file failed during the "
                                        "transfer");
    // Perform has taken the server as down: said here once.
    return StoreReply::Fault(Name() + " cannot be reached (" + response.error +
                             "); the run goes on without it");
  }
  const long s = response.status;
  if (write && (s == 401 || s == 403 || s == 413)) {
    // A 413 is about the size of one entry, and a smaller one may still be taken.
    if (s != 413)
      m_writesOff = true;
    // The three codes share this flag: a 403 after a reported 413 turns writes off without a
    // message.
    if (m_writeRefusalSaid)
      return StoreReply::Fault({});
    m_writeRefusalSaid = true;
    return StoreReply::Fault(Name() + " refused a write (" + StatusText(s) +
                             "); the run goes on");
  }
  if (!write && (s == 401 || s == 403)) {
    if (m_readRefusalSaid)
      return StoreReply::Fault({});
    m_readRefusalSaid = true;
    return StoreReply::Fault(Name() + " refused a read (" + StatusText(s) +
                             "); the steps run");
  }
  if (m_serverErrorSaid)
    return StoreReply::Fault({});
  m_serverErrorSaid = true;
  return StoreReply::Fault(Name() + " answered " + StatusText(s) +
                           "; the run goes on");
}

ActionReply HttpStore::GetAction(std::string_view key) {
  ActionReply reply;
  // Refers to the base part of the reply, so assigning a StoreReply sets status and message and
  // leaves bytes alone.
  StoreReply& head = reply;
  if (!IsDigestText(key)) {
    head = BadName(key);
    return reply;
  }
  if (m_down) {
    head = Down();
    return reply;
  }
  Request request;
  request.url = m_config.url + "ac/" + std::string(key);
  request.intoText = &reply.bytes;
  const Response response = Perform(request);
  if (response.code == CURLE_OK && response.status == 200) {
    head = StoreReply::Done();
    return reply;
  }
  // The body of an error page was appended here too, and must not be taken for a record.
  reply.bytes.clear();
  head = response.code == CURLE_OK && response.status == 404
             ? StoreReply::Miss()
             : Trouble(response, false);
  return reply;
}

StoreReply HttpStore::PutAction(std::string_view key, std::string_view bytes) {
  if (!IsDigestText(key))
    return BadName(key);
  if (!m_config.writable)
    return ReadOnly();
  if (m_writesOff || m_down)
    return StoreReply::Fault({});
  Request request;
  request.method = Request::Method::Put;
  request.url = m_config.url + "ac/" + std::string(key);
  request.fromText = bytes;
  request.uploadSize = static_cast<curl_off_t>(bytes.size());
  const Response response = Perform(request);
  // Servers may answer a PUT with 201 or 204 as well as 200; the division accepts the whole range
  // from 200 to 299.
  if (response.code == CURLE_OK && response.status / 100 == 2)
    return StoreReply::Done();
  return Trouble(response, true);
}

StoreReply HttpStore::HasBlob(const BlobRef& blob) {
  if (!IsDigestText(blob.sha256))
    return BadName(blob.sha256);
  if (m_down)
    return Down();
  Request request;
  request.method = Request::Method::Head;
  request.url = m_config.url + "cas/" + blob.sha256;
  const Response response = Perform(request);
  if (response.code == CURLE_OK && response.status == 404)
    return StoreReply::Miss();
  if (response.code != CURLE_OK || response.status != 200)
    return Trouble(response, false);
  // Sizes are compared only when both are known, as either may be -1. This is a check of length
  // only; the content is checked in GetBlob.
  if (blob.size >= 0 && response.length >= 0 && response.length != blob.size)
    return StoreReply::Miss(Name() + ": blob cas/" + blob.sha256 + " has " +
                            std::to_string(response.length) + " bytes, not " +
                            std::to_string(blob.size) +
                            "; it is not used, and the step runs");
  return StoreReply::Done();
}

StoreReply HttpStore::GetBlob(const BlobRef& blob,
                              const std::string& destination) {
  std::error_code ignored;
  // Every return but the last goes through here, so the destination is gone unless the reply is
  // Ok, even when the name is refused before the file is opened.
  const auto fail = [&](StoreReply reply) {
    fs::remove(destination, ignored);
    return reply;
  };
  if (!IsDigestText(blob.sha256))
    return fail(BadName(blob.sha256));
  if (m_down)
    return fail(Down());
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      std::fopen(destination.c_str(), "wb"), &std::fclose);
  if (!file)
    return fail(
        StoreReply::Fault(Name() + ": " + destination + " cannot be written"));
  Request request;
  request.url = m_config.url + "cas/" + blob.sha256;
  request.intoFile = file.get();
  request.bodyOfAnySize = true;
  const Response response = Perform(request);
  // Closing writes out what is still buffered, so a full disk may show only now, and
  // BlobFileProblem below needs the whole file. The release keeps the pointer from closing it a
  // second time.
  const bool closed = std::fclose(file.release()) == 0;
  if (response.code == CURLE_OK && response.status == 404)
    return fail(StoreReply::Miss());
  if (response.code != CURLE_OK || response.status != 200)
    return fail(Trouble(response, false));
  if (!closed)
    return fail(StoreReply::Fault(Name() + ": " + destination +
                                  " could not be written whole"));
  // A mismatch is a miss rather than a fault and sets no flag, so other blobs are still fetched
  // from this server.
  if (std::string problem = BlobFileProblem(destination, blob);
      !problem.empty())
    return fail(StoreReply::Miss(Name() + ": blob cas/" + blob.sha256 + " " +
                                 problem +
                                 "; it is not used, and the step "
                                 "runs"));
  return StoreReply::Done();
}

StoreReply HttpStore::PutBlob(const BlobRef& blob, const std::string& source) {
  if (!IsDigestText(blob.sha256))
    return BadName(blob.sha256);
  if (!m_config.writable)
    return ReadOnly();
  // Tested before the source is checked, so a store that takes no more writes costs no reading of
  // the file.
  if (m_writesOff || m_down)
    return StoreReply::Fault({});
  // The server cannot check what it is given: nothing but the blob named
  // leaves this computer under its name.
  if (std::string problem = BlobFileProblem(source, blob); !problem.empty())
    return StoreReply::Fault(Name() + ": " + source + " was not sent as " +
                             blob.sha256 + ": " + problem);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      std::fopen(source.c_str(), "rb"), &std::fclose);
  std::error_code ec;
  const auto size = fs::file_size(source, ec);
  if (!file || ec)
    return StoreReply::Fault(Name() + ": " + source + " cannot be read");
  Request request;
  request.method = Request::Method::Put;
  request.url = m_config.url + "cas/" + blob.sha256;
  request.fromFile = file.get();
  request.uploadSize = static_cast<curl_off_t>(size);
  request.bodyOfAnySize = true;
  const Response response = Perform(request);
  if (response.code == CURLE_OK && response.status / 100 == 2)
    return StoreReply::Done();
  return Trouble(response, true);
}

} // namespace kelt::cache
