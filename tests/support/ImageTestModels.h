// Small channel models and checks shared by the receiver image tests.
#pragma once

#include "channel/ChannelModel.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace cv3::test {

// A menu configuration with a distinct value in every field and a full antenna list.
std::unique_ptr<ChannelModel> MenuModel();

// Appends a service to the model's table (TV when `radio` is false) and returns it.
DTServiceInfo& AddService(ChannelModel& model, bool radio, std::uint16_t serviceFlag = 0,
                          const std::string& name = "svc");

// A model with `count` services (every third one radio), two TS, providers and networks.
std::unique_ptr<ChannelModel> ServiceModel(int count);

// Fails the current test with the report's mismatches when an image does not verify.
void ExpectValidMenuImage(std::span<const std::uint8_t> image, std::uint8_t menu, std::uint8_t flash,
                          int lastAntenna);
void ExpectValidServiceImage(std::span<const std::uint8_t> image, std::uint8_t flash);

}  // namespace cv3::test
