// The entry of the network module: the notice fetch and the HTTP client with libcurl, loaded
// only when the job table names this entry, so that no other job loads libcurl.
#include "net/NoticeFetch.h"

extern "C" {

void tabwell_job_notice_fetch(tw::TJobContext& job, int code) {
    tw::net::RunNoticeFetch(job, code);
}

} // extern "C"
