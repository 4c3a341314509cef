#pragma once
// How a screen reaches its card: the link types of ScreenRecord::Type (key
// CMOD, stored as its number) and the questions the program asks of them.
#include "app/globals.h"

namespace zx {

enum class LinkType : qint16 {
    Rs232 = 0,   // one card on a serial port
    Rs485 = 1,   // cards on a serial bus, each at its address
    Network = 2, // a network card (NMODE: 0 its address, 1 through a relay server, 2 subnet broadcast)
    Relay = 3,   // a relay (GPRS) module, reached through the relay server
    UsbDisk = 4, // the program image written to a removable drive
    Wifi = 5,    // a WiFi card at its fixed address
};

// The screen's link type; a damaged file's number outside the six is kept as it is.
inline LinkType linkType(const ScreenRecord &s) { return LinkType(s.Type); }
inline bool isLink(const ScreenRecord &s, LinkType t) { return s.Type == qint16(t); }
inline void setLink(ScreenRecord &s, LinkType t) { s.Type = qint16(t); }

// RS-232 or RS-485: the serial port carries the frames.
inline bool serialLink(const ScreenRecord &s) { return isLink(s, LinkType::Rs232) || isLink(s, LinkType::Rs485); }

// A network card set to go through the relay server (NMODE 1).
inline bool networkThroughServer(const ScreenRecord &s) { return isLink(s, LinkType::Network) && s.NMODE == 1; }

// The screen is reached through the relay server: a relay module, or a
// network card set to go through the server.
inline bool relayLinked(const ScreenRecord &s) { return isLink(s, LinkType::Relay) || networkThroughServer(s); }

} // namespace zx
