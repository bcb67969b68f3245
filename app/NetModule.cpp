// The network module's one table: the notice fetch on the HTTP client with libcurl, loaded only
// when the job table names its handler, so that no other job loads libcurl.
#include "app/ModuleJobs.h"
#include "net/NoticeFetch.h"

#include <iterator>

namespace {

constexpr tw::TModuleJob kJobs[] = {
    {"tabwell_job_notice_fetch", tw::net::Job33NoticeFetch},
};

} // namespace

extern "C" const tw::TModuleJobs tabwell_net_jobs = {
    .version = tw::kModuleJobsVersion,
    .size = sizeof(tw::TModuleJobs),
    .jobs = kJobs,
    .count = std::size(kJobs),
    .makeUi = nullptr,
};
