// An OutputFile as a Qt device, for Qt's writers (PDF, images): every byte
// they write goes into the file, and a failed write fails the device.
#pragma once

#include <QIODevice>

#include "framework/output_file.h"

class OutputDevice final : public QIODevice {
public:
    explicit OutputDevice(OutputFile& file) : file_(file) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~OutputDevice() override { close(); }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        return file_.Write(data, std::size_t(size)) ? size : -1;
    }

private:
    OutputFile& file_;
};
