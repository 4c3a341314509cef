#include "comm/clsComm.h"

clsComm::clsComm() = default;
clsComm::~clsComm() = default;
