// A session manager for the end-to-end tests, on libSM and libICE: it takes commands on stdin, one a
// line, sends them to every client, and reports what the clients send back on stdout, one event a line.
//
//   save LOCAL|GLOBAL|BOTH SHUTDOWN(0|1) none|errors|any   ->  SaveYourself, with that interact style
//   die | complete | cancelled                             ->  Die, SaveComplete, ShutdownCancelled
//
// Reports: "listening NETWORK-ID", "registered", "save-yourself-done success=N", "interact-request",
// "interact-done cancel=N" (a cancel is answered with ShutdownCancelled and reported "shutdown-cancelled"),
// "property NAME = VALUE | ...", "closed", "lost". It grants interaction at once, and accepts clients
// only on the local transport, with no authentication: it is for tests on the machine itself.

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Client
{
    SmsConn sms = nullptr;
    IceConn ice = nullptr;
};

std::vector<Client> clients;

void report(const std::string &line)
{
    std::cout << line << std::endl;
}

bool isLocal(char *hostName)
{
    return hostName && std::strncmp(hostName, "local/", 6) == 0;
}

Bool acceptLocalHost(char *hostName)
{
    return isLocal(hostName) ? True : False;
}

// A client that goes away must not end the manager, which libICE's default handler would do.
void ignoreIoError(IceConn) {}

std::string propertyValue(const SmProp &property, int index)
{
    const SmPropValue &value = property.vals[index];
    if (std::strcmp(property.type, SmCARD8) == 0 && value.length >= 1)
        return std::to_string(int(*static_cast<unsigned char *>(value.value)));
    return std::string(static_cast<const char *>(value.value), std::size_t(value.length));
}

Status registerClient(SmsConn sms, SmPointer, char *)
{
    char *id = SmsGenerateClientID(sms);
    SmsRegisterClientReply(sms, id);
    std::free(id);
    // The protocol's first save of a new client is the test's to send: Qt's client misses one that
    // comes with the reply, until the next message wakes it.
    report("registered");
    return 1;
}

void interactRequest(SmsConn sms, SmPointer, int)
{
    report("interact-request");
    SmsInteract(sms);
}

void interactDone(SmsConn, SmPointer, Bool cancel)
{
    report("interact-done cancel=" + std::to_string(cancel ? 1 : 0));
    if (!cancel)
        return;
    for (const Client &client : clients)
        SmsShutdownCancelled(client.sms);
    report("shutdown-cancelled");
}

void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool)
{
    report("save-yourself-request");
}

void phase2Request(SmsConn sms, SmPointer)
{
    report("phase2-request");
    SmsSaveYourselfPhase2(sms);
}

void saveYourselfDone(SmsConn, SmPointer, Bool success)
{
    report("save-yourself-done success=" + std::to_string(success ? 1 : 0));
}

void drop(std::vector<Client>::iterator client)
{
    const Client gone = *client;
    clients.erase(client);
    if (gone.sms)
        SmsCleanUp(gone.sms);
    IceSetShutdownNegotiation(gone.ice, False);
    IceCloseConnection(gone.ice);
}

void closeConnection(SmsConn sms, SmPointer, int count, char **reasons)
{
    report("closed");
    SmFreeReasons(count, reasons);
    const auto client = std::find_if(clients.begin(), clients.end(), [sms](const Client &c) { return c.sms == sms; });
    if (client != clients.end())
        drop(client);
}

void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
{
    for (int i = 0; i < count; ++i) {
        std::string line = std::string("property ") + properties[i]->name + " =";
        for (int v = 0; v < properties[i]->num_vals; ++v)
            line += (v ? " | " : " ") + propertyValue(*properties[i], v);
        report(line);
        SmFreeProperty(properties[i]);
    }
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn sms, SmPointer)
{
    SmsReturnProperties(sms, 0, nullptr);
}

Status newClient(SmsConn sms, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
        | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
        | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
        | SmsGetPropertiesProcMask;
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = phase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    for (Client &client : clients) {
        if (!client.sms && client.ice == SmsGetIceConnection(sms))
            client.sms = sms;
    }
    return 1;
}

int interactStyle(const std::string &name)
{
    if (name == "any")
        return SmInteractStyleAny;
    return name == "errors" ? SmInteractStyleErrors : SmInteractStyleNone;
}

int saveType(const std::string &name)
{
    if (name == "LOCAL")
        return SmSaveLocal;
    return name == "GLOBAL" ? SmSaveGlobal : SmSaveBoth;
}

// Runs one command line; false when it is not one.
bool command(const std::string &line)
{
    std::istringstream words(line);
    std::string verb, type, style;
    int shutdown = 0;
    words >> verb;
    if (verb == "save" && !(words >> type >> shutdown >> style))
        return false;
    if (verb != "save" && verb != "die" && verb != "complete" && verb != "cancelled")
        return false;
    for (const Client &client : clients) {
        if (!client.sms)
            continue;
        if (verb == "save")
            SmsSaveYourself(client.sms, saveType(type), shutdown ? True : False, interactStyle(style), False);
        else if (verb == "die")
            SmsDie(client.sms);
        else if (verb == "complete")
            SmsSaveComplete(client.sms);
        else
            SmsShutdownCancelled(client.sms);
    }
    return true;
}

void acceptClient(IceListenObj listener)
{
    IceAcceptStatus status;
    IceConn ice = IceAcceptConnection(listener, &status);
    if (!ice)
        return;
    clients.push_back({nullptr, ice});
    // The connection is set up by the messages that follow, before the client registers.
    while (IceConnectionStatus(ice) == IceConnectPending) {
        if (IceProcessMessages(ice, nullptr, nullptr) != IceProcessMessagesSuccess)
            break;
    }
    if (IceConnectionStatus(ice) != IceConnectAccepted)
        drop(clients.end() - 1);
}

void serveClient(IceConn ice)
{
    const auto client = std::find_if(clients.begin(), clients.end(), [ice](const Client &c) { return c.ice == ice; });
    if (client == clients.end() || IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesSuccess)
        return;
    report("lost");
    // Messages processed above may have closed it already.
    const auto still = std::find_if(clients.begin(), clients.end(), [ice](const Client &c) { return c.ice == ice; });
    if (still != clients.end())
        drop(still);
}

// Reads commands until stdin ends; false then.
bool readCommands()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return false;
    if (!line.empty() && !command(line))
        report("unknown " + line);
    return true;
}

} // namespace

int main()
{
    char error[256] = "";
    IceSetIOErrorHandler(ignoreIoError);
    if (!SmsInitialize("velloran-tests", "1", newClient, nullptr, acceptLocalHost, sizeof error, error)) {
        std::cerr << "SmsInitialize: " << error << std::endl;
        return 1;
    }
    int count = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::cerr << "IceListenForConnections: " << error << std::endl;
        return 1;
    }
    IceListenObj local = nullptr;
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], acceptLocalHost);
        char *id = IceGetListenConnectionString(listeners[i]);
        if (!local && isLocal(id))
            local = listeners[i];
        if (local == listeners[i])
            report(std::string("listening ") + id);
        std::free(id);
    }
    if (!local) {
        std::cerr << "no local transport to listen on" << std::endl;
        return 1;
    }
    for (;;) {
        std::vector<pollfd> watched {{0, POLLIN, 0}, {IceGetListenConnectionNumber(local), POLLIN, 0}};
        for (const Client &client : clients)
            watched.push_back({IceConnectionNumber(client.ice), POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0)
            continue;
        std::vector<IceConn> ready;
        for (std::size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents)
                ready.push_back(clients[i - 2].ice);
        }
        if (watched[0].revents && !readCommands())
            break;
        if (watched[1].revents)
            acceptClient(local);
        for (IceConn ice : ready)
            serveClient(ice);
    }
    IceFreeListenObjs(count, listeners);
    return 0;
}
