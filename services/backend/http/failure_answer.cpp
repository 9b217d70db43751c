/*
 * Turns a captured exception into a logged line and a JSON error answer. Rethrowing it inside a
 * try lets the catch clauses sort it by type: the three storage errors become 503 with a retry
 * hint and a warning, the rest 500 and an error line.
 */
#include "services/backend/http/failure_answer.h"

#include "engine/core/log.h"
#include "services/backend/http/json_reply.h"
#include "services/backend/storage/database.h"

namespace backend::http {

std::string Printable(std::string_view text) {
  // The cut comes first, so at most 200 bytes are copied and scanned however long the path is.
  std::string shown(text.substr(0, 200));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return shown;
}

void AnswerFailure(const Request& request, Response& response, std::exception_ptr failure) {
  // Drops whatever the handler had filled in before it failed, so no half-built header or body
  // mixes with the error.
  response.Clear();
  try {
    std::rethrow_exception(failure);
  } catch (const storage::UnavailableError& error) {
    // The node reconnects by itself; a load balancer's health check takes it out meanwhile.
    engine::log::Warning("{} {}: {}", request.method, Printable(request.path), error.what());
    response.set_header("Retry-After", "1");
    ReplyFailure(response, 503, "The database is unavailable; try again shortly");
  } catch (const storage::ConflictError& error) {
    engine::log::Warning("{} {}: {}", request.method, Printable(request.path), error.what());
    response.set_header("Retry-After", "1");
    ReplyFailure(response, 503, "The database is busy; try again shortly");
  } catch (const storage::BusyError& error) {
    engine::log::Warning("{} {}: {}", request.method, Printable(request.path), error.what());
    response.set_header("Retry-After", "1");
    ReplyFailure(response, 503, "The database is busy; try again shortly");
  } catch (const std::exception& error) {
    // The exception's text goes to the log only; the client gets a fixed message.
    engine::log::Error("{} {} failed: {}", request.method, Printable(request.path), error.what());
    ReplyFailure(response, 500, "Internal server error");
  } catch (...) {
    engine::log::Error("{} {} failed", request.method, Printable(request.path));
    ReplyFailure(response, 500, "Internal server error");
  }
}

}  // namespace backend::http
