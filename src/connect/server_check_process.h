#pragma once

#include "connect/check_answer.h"
#include "url/url.h"

#include <chrono>
#include <string>

namespace zelvani::connect {

// The server check runs in a program of its own, so that the HTTP client and
// its TLS libraries never load into the shell: they would stay mapped for the
// shell's whole life (some 5 MB and their start-up work) for one request.

// Runs `program`, hands it `address` on its standard input, and returns its
// result. The program keeps the check's deadline itself; `limit` only ends a
// program that keeps no deadline (it is killed, and the check failed). A program that cannot be
// started, ends without an answer or answers in a form that is not one is a
// check that gave no answer. Nothing of the program outlives the call.
//
// Blocks until the program ends: call it from a worker thread, never from
// the main loop. Safe to call from several threads at once.
CheckResult check_server_in_own_process(const url::Url& address, const std::string& program,
                                        std::chrono::milliseconds limit = check_deadline + std::chrono::seconds(5));

} // namespace zelvani::connect
