// cv3 images: a TNF channel list to the receiver's two memory images and the descriptor, the
// working files a download file is made from.
#include "ChannelListInput.h"
#include "Command.h"
#include "Reports.h"

#include "image/CfgDescriptor.h"
#include "image/MenuLayout.h"
#include "image/ReceiverImages.h"
#include "channel/TnfReader.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace cv3::cli::images_command {
namespace {

namespace fs = std::filesystem;

// Filled by the parser through the references given in Setup, and read-only from then on in Run.
struct Options {
    std::string input;
    std::string outputDir;
    VariantOptions variant;
    bool force = false;
    bool showChecks = false;
};

// The front half has checked the built images before anything is written (an image that the
// receiver would reject must never reach a download file); this tells what was checked.
void ShowChecks(const TReceiverImageReports& reports, bool show) {
    const TImageReport& config = reports.config;
    const TImageReport& service = reports.service;
    // The full listing appears only with --checks, the summary line below in either case. The
    // format has no line break between config.Describe() and the next name, so that text has to
    // bring its own.
    if (show) Report("%s:\n%s%s:\n%s", kConfigRawName, config.Describe().c_str(), kServiceRawName,
                          service.Describe().c_str());
    Report("verified: %zu checks of %s and %zu of %s pass\n", config.checks.size(), kConfigRawName,
                service.checks.size(), kServiceRawName);
}

// Everything that can refuse the job comes before the first write: existing files, then a faulty
// list, then the building of the images in memory.
void Run(const Options& o) {
    const std::uint32_t systemId = o.variant.SystemId();
    const fs::path dir = o.outputDir;
    // All three names are tested before the list is even read, so one existing file stops the
    // command before the other two are written.
    for (const char* name : {kConfigRawName, kServiceRawName, kDescriptorName}) RefuseExisting(dir / name, o.force);

    const ChannelListText list = LoadChannelList(o.input);
    const auto model = ReadChannelList(list);
    // --force is handed on here too, so the option bears on the findings in the list as well as on
    // existing files.
    RefuseFaultyList(list, LintLimits(o.variant, true), o.force);

    const TPreparedImages prepared = PrepareReceiverImages(
        *model, {o.variant.MenuType(), o.variant.FlashType(), o.variant.LastAntenna(), systemId});
    const TDefineValues& d = prepared.defines;
    const TReceiverImages& images = prepared.images;
    ShowChecks(prepared.reports, o.showChecks);

    // Created this late so that a refused list leaves no empty directory behind. A directory that
    // already exists is no error.
    fs::create_directories(dir);
    // The reports below rely on the order of the returned paths: configuration image, service
    // image, descriptor.
    const auto paths = WriteReceiverImages(dir, images);
    const DTServiceTable& table = model->services;
    const TMenuLayout menu = MenuLayout(o.variant.MenuType());
    Report("wrote %s (%zu bytes, menu variant %d, %zu antennas at %u)\n", paths[0].string().c_str(),
                images.config.size(), menu.variant, AntennaCount(o.variant.LastAntenna()), d.EEP_ANT_OFFSET);
    // Each pair sets the number of services in the image against the number in the list; the first
    // can be smaller.
    Report("wrote %s (%zu bytes, flash variant %d: %u of %u TV and %u of %u radio services, %u TS, "
                "%u networks, %u providers)\n",
                paths[1].string().c_str(), images.service.image.size(), o.variant.flash, images.service.wTVNum,
                table.wTVNum, images.service.wRadioNum, table.wRadioNum, model->transportStreams.wTSNum,
                model->networks.wNetworkNum, model->providers.wProviderNum);
    // The mask clears the low 12 bits of the ID: 0x12345678 would be shown as $12345000.
    Report("wrote %s (ID $%08X, service image at flash address 0x%X)\n", paths[2].string().c_str(),
                static_cast<unsigned>(systemId & 0xFFFFF000u), static_cast<unsigned>(d.FLASH_ADDRESS));
    // Services left out change the exit code only with --strict, for instance 900 TV services
    // written of 1000. The files are already written by then and stay.
    const bool servicesLeftOut = images.service.wTVNum < table.wTVNum || images.service.wRadioNum < table.wRadioNum;
    if (servicesLeftOut && o.variant.strict) SetExitCode(kExitFailed);
}

void Setup(CLI::App& tool) {
    auto* command = tool.add_subcommand("images", "build the receiver's EEPROM and flash images and the "
                                                  "descriptor from a TNF channel list");
    // Static because the parser keeps references to the members and runs the callback after Setup
    // has returned. That is also why the lambda needs no capture.
    static Options o;
    command->add_option("input", o.input, "TNF channel list")->required();
    command->add_option("-o,--output", o.outputDir, "directory for Config.raw, Service.raw and tovix.cfg "
                                                    "(created if missing)")
        ->required();
    o.variant.AddTo(*command, true, true);
    AddForce(*command, o.force, "overwrite existing files");
    command->add_flag("--checks", o.showChecks, "list every checksum and mark of the built images");
    command->callback([] { Run(o); });
}

const Registrar registrar(20, "images", Setup);

}  // namespace
}  // namespace cv3::cli::images_command
