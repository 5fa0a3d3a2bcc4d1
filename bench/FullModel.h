// A full channel model for the benchmarks that build or read receiver images.
#pragma once

#include "channel/ChannelModel.h"

#include <memory>
#include <string>

namespace cv3::bench {

// Services spread over every transport stream, provider and network, TV and radio mixed, some in
// favourite lists: the shape of a receiver that has scanned a busy sky.
inline std::unique_ptr<ChannelModel> FullModel(int services) {
    auto model = MakeChannelModel();
    model->transportStreams.wTSNum = kMaxTransportStreams;
    model->networks.wNetworkNum = kMaxNetworks;
    model->providers.wProviderNum = kMaxProviders;
    for (int i = 0; i < kMaxTransportStreams; ++i) {
        DTTSInfo& ts = model->transportStreams.TSInfo[i];
        ts.wTsId = static_cast<std::uint16_t>(i);
        ts.wAntennaIndex = static_cast<std::uint16_t>(i % 6);
        ts.pNetworkIndex = static_cast<std::uint32_t>(i % kMaxNetworks);
        ts.SATTSInfo.dwFrequency = 10700000u + 250u * static_cast<std::uint32_t>(i);
        ts.SATTSInfo.dwSymbolRate = 27500;
    }
    for (int i = 0; i < kMaxNetworks; ++i) {
        model->networks.NetworkInfo[i].wNetworkId = static_cast<std::uint16_t>(i);
        model->networks.NetworkInfo[i].szNetworkName.assign("Network " + std::to_string(i));
        model->providers.ProviderInfo[i].szProviderName.assign("Provider " + std::to_string(i));
    }
    DTServiceTable& table = model->services;
    for (int i = 0; i < services; ++i) {
        DTServiceInfo& s = table.SVCInfo[i];
        const bool radio = i % 4 == 3;
        (radio ? table.wRadioNum : table.wTVNum)++;
        s.ServiceType = radio ? 1 : 0;
        s.wServiceId = static_cast<std::uint16_t>(i);
        s.wServiceFlag = static_cast<std::uint16_t>(i % 3);
        s.pTSIndex = static_cast<std::uint32_t>(i % kMaxTransportStreams);
        s.pProviderIndex = static_cast<std::uint32_t>(i % kMaxProviders);
        s.szServiceName.assign("Service number " + std::to_string(i));
    }
    for (auto& group : model->favorites.wFavNum) group.fill(kMaxFavorites);
    for (int a = 0; a < kAntennaSlots; ++a) model->antennas[a].dwLNBFreq = a < 6 ? 9750 : kUnusedLNBFreq;
    return model;
}

}  // namespace cv3::bench
