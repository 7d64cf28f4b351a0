/*
 * Polls two consecutive registers from a Modbus device through the dynamically loaded libmodbus
 * and reports their combined 32-bit value as a code. The loop wakes at nextPoll_ or at the stale
 * deadline. process polls when due, and poll first connects if no context is open. Each failure
 * goes through lose, which tells health and sets the next poll to the backoff's retry time. A
 * successful read resets the backoff and schedules the next poll one interval on.
 */
#include "modbus_source.h"

#include "modbus_library.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

using std::chrono::steady_clock;

ModbusSource::ModbusSource(
    ModbusSettings settings, SourceListener &listener, std::optional<SourceHealth::Duration> stale)
    : settings_(std::move(settings)),
      health_(listener, stale.value_or(3 * settings_.interval))
{
}

ModbusSource::~ModbusSource()
{
    disconnect();
}

void ModbusSource::start()
{
    health_.start();
    // The first poll happens at once, inside start.
    nextPoll_ = steady_clock::now();
    poll();
}

std::optional<Deadline> ModbusSource::deadline() const
{
    const std::optional<Deadline> stale = health_.staleAt();
    // There is always a deadline, so the loop, which has no descriptor to wait on, never sleeps
    // without end.
    return stale ? std::min(*stale, nextPoll_) : nextPoll_;
}

void ModbusSource::process()
{
    if (steady_clock::now() >= nextPoll_)
        poll();
    health_.checkStale();
}

bool ModbusSource::connect()
{
    if (!library_) {
        std::string error;
        library_ = ModbusLibrary::load(error);
        if (!library_) {
            // Error 0, with the loader's text as the words.
            health_.lost(0, error);
            return false;
        }
    }
    context_ = settings_.transport == ModbusSettings::Transport::Tcp
        ? library_->newTcp(settings_.hostOrDevice.c_str(), settings_.port.c_str())
        : library_->newRtu(settings_.hostOrDevice.c_str(), settings_.baud, 'N', 8, 1);
    if (context_ == nullptr) {
        lose(errno);
        return false;
    }
    // The timeout is split into whole seconds and the remaining microseconds: 500 ms is 500000 µs,
    // which gives 0 s and 500000 µs.
    const auto timeout = std::chrono::duration_cast<std::chrono::microseconds>(RESPONSE_TIMEOUT).count();
    library_->setResponseTimeout(
        context_, std::uint32_t(timeout / 1000000), std::uint32_t(timeout % 1000000));
    // The unit is set before connecting; either call failing reports errno through lose.
    if (library_->setSlave(context_, settings_.unit) != 0 || library_->connect(context_) != 0) {
        lose(errno);
        return false;
    }
    return true;
}

void ModbusSource::disconnect()
{
    if (context_ == nullptr)
        return;
    library_->close(context_);
    library_->free(context_);
    context_ = nullptr;
}

void ModbusSource::lose(int error)
{
    // An exception leaves the connection as it was; any other failure may
    // have broken it.
    if (error < MODBUS_ENOBASE)
        disconnect();
    health_.lost(0, library_->strerror(error));
    // retryAt is read after lost, which has just moved it on by the current backoff delay.
    nextPoll_ = health_.retryAt();
}

void ModbusSource::poll()
{
    if (context_ == nullptr && !connect()) {
        nextPoll_ = health_.retryAt();
        return;
    }
    std::array<std::uint16_t, 2> words{};
    const int read = settings_.inputRegisters
        ? library_->readInputRegisters(context_, settings_.firstRegister, 2, words.data())
        : library_->readRegisters(context_, settings_.firstRegister, 2, words.data());
    if (read != 2) {
        // A read that succeeds but returns other than two registers is reported as bad data.
        lose(read < 0 ? errno : EMBBADDATA);
        return;
    }
    const SeenTime seen = std::chrono::system_clock::now();
    // back comes before the code, so any Back event reaches the listener ahead of it.
    health_.back();
    const auto [high, low] =
        settings_.lowWordFirst ? std::pair(words[1], words[0]) : std::pair(words[0], words[1]);
    health_.codeSeen(std::uint32_t(high) << 16 | low, seen);
    // On the interval's beat, unless a poll took longer than it.
    nextPoll_ = std::max(nextPoll_ + settings_.interval, steady_clock::now());
}
