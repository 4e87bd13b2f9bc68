#pragma once

#include "model/config/serial_settings.h"
#include "widgets/zov_dialog.h"

#include <string>

class QTableWidget;
class SerialDevices;

// At start-up: opens the configured ports, and offers the dialog of one that fails. False when the operator has changed
// the configuration there, after which the program has to be restarted.
bool OpenSerialPorts(SerialDevices& devices, QWidget* parent);

// Each runs its dialog and stores what was accepted. False after Cancel.
bool ConfigureInputSerial(SerialDevices& devices, QWidget* parent);
bool ConfigureOutputSerial(SerialDevices& devices, QWidget* parent);
bool ConfigureTestBoxSerial(SerialDevices& devices, QWidget* parent);

// Port, speed, byte size, parity and flow control, as the menu shows them: "COM1,9600,8,None,None".
std::string SerialLineText(const SerialPortSettings& line);

// The serial input's options exclude one another: the counter box and the alarm box take the whole port, and the shot
// number can only be compared in the strings of a navigation system. Settles them, in that order of precedence.
void FitSerialInputOptions(SerialInputSettings& settings, bool marine, bool eventTriggerOnSerial);

// OK and Apply reopen the port with the new settings, and the dialog stays open when that fails.
class CSerialInDlg : public CZovDialog {
public:
    CSerialInDlg(SerialDevices& devices, SerialInputSettings& settings, QWidget* parent = nullptr);

private:
    void GetSerialString();

    SerialDevices& m_devices;
    QTableWidget* m_fields;
};

class CSerialOutDlg : public CZovDialog {
public:
    CSerialOutDlg(SerialDevices& devices, SerialOutputSettings& settings, QWidget* parent = nullptr);
};

class CSerialTBDlg : public CZovDialog {
public:
    explicit CSerialTBDlg(int& port, QWidget* parent = nullptr);
};
