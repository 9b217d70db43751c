// (filled in with the ENet transport)
