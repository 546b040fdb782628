#pragma once
// The window behind the network layer's transfer progress
// (TCoreServices::transferInfoWindow): the information window with the transfer's
// text, Esc in it aborting the transfer. Transfers on other threads get none.

#include <memory>

class QString;
class TTransferInfoMX;

std::unique_ptr<TTransferInfoMX> CreateTransferInfoWindow(const QString &text);
