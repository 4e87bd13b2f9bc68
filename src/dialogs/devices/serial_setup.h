#pragma once

class QWidget;
class SerialDevices;

// At start-up: opens the configured ports, and offers the dialog of one that fails. False when the operator has changed
// the configuration there, after which the program has to be restarted.
bool OpenSerialPorts(SerialDevices& devices, QWidget* parent);

// Each runs its dialog and stores what was accepted. False after Cancel.
bool ConfigureInputSerial(SerialDevices& devices, QWidget* parent);
bool ConfigureOutputSerial(SerialDevices& devices, QWidget* parent);
bool ConfigureTestBoxSerial(SerialDevices& devices, QWidget* parent);
