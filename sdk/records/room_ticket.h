// The room service's ticket. The game asks the backend for one with its access token and shows the
// ticket to the room server instead of the token, so the token never travels over the room
// transport; the room server redeems the ticket with the backend once.
#pragma once

#include <string>

// The body of the ticket request: the room service's application identity.
struct RoomTicketRequest {
  std::string app_id;

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("app_id", self.app_id);
  }
};

// The `result` of the ticket answer.
struct RoomTicket {
  std::string ticket;  // opaque; single use
  int expires_in = 0;  // seconds from the answer

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("ticket", self.ticket);
    io.Field("expires_in", self.expires_in);
  }
};
