#pragma once
// The serial port of the program (termios underneath).
class clsComm {
public:
    clsComm();
    virtual ~clsComm();
};
