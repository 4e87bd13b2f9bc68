#pragma once

class Acquisition;
class CInitInfo;
class CMediaManager;
class CSlaveDriver;
class DataElementPool;
class DisplayWindows;
class LiveParams;
class SerialDevices;
struct SideLogs;

// How this run began, and how it is to end. The application sets the first group and obeys the second.
struct RunState {
    bool useNewParams = false; // the stored parameters are not to be read
    bool newSurveyLog = false; // no survey is reopened
    bool ignoreCrash = false;

    bool closeWithoutQuestions = false;
    bool restartAtExit = false;
    bool shutDownAtExit = false;
};

// What the application owns and a survey works with. All of it outlives the survey.
struct Services {
    CInitInfo& config;
    LiveParams& params;
    SideLogs& sideLogs;
    DataElementPool& pool;
    CSlaveDriver& driver;
    Acquisition& acquisition;
    CMediaManager& media;
    SerialDevices& devices;
    DisplayWindows& display;
};
