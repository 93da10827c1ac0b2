/*
 * fontprobe.cpp - the server fonts' metrics over a connection of their own
 * (fontprobe.h).
 */
#include "toolkit/fontprobe.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h> /* xcb_poll_for_reply: a reply taken without waiting */
#include <xcb/xproto.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

double microsecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::micro>(to - from).count();
}

/* The protocol's error code of a request naming a font that is not one: the open before it failed. */
enum { badFontError = 7 };

uint32_t atomOf(xcb_connection_t *c, xcb_intern_atom_cookie_t cookie)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, cookie, nullptr);
    uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

void copyChar(XCharStruct *to, const xcb_charinfo_t &from)
{
    to->lbearing = from.left_side_bearing;
    to->rbearing = from.right_side_bearing;
    to->width = from.character_width;
    to->ascent = from.ascent;
    to->descent = from.descent;
    to->attributes = from.attributes;
}

}  // namespace

struct FontProbe::Request {
    enum Kind { query, atomName } kind = query;
    unsigned sequence = 0;
    size_t id = 0;        /* query: the font's number */
    uint32_t xid = 0;     /* query: its font id; atomName: the atom */
    Clock::time_point sentAt;
};

struct FontProbe::Answering {
    std::unique_ptr<ProbedFont> font;
    uint32_t registry = 0, encoding = 0;
};

std::unique_ptr<FontProbe> FontProbe::connect(const char *displayName)
{
    xcb_connection_t *c = xcb_connect(displayName, nullptr);
    if (!c)
        return nullptr;
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    std::unique_ptr<FontProbe> probe(new FontProbe);
    probe->connection_ = c;
    /*
     * One round trip for the two atoms and the connection's round trip: a
     * GetInputFocus, which the server answers at once, sent with them.
     */
    Clock::time_point start = Clock::now();
    xcb_intern_atom_cookie_t registry = xcb_intern_atom(c, 0, 16, "CHARSET_REGISTRY");
    xcb_intern_atom_cookie_t encoding = xcb_intern_atom(c, 0, 16, "CHARSET_ENCODING");
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    double best = microsecondsBetween(start, Clock::now());
    probe->registryAtom_ = atomOf(c, registry);
    probe->encodingAtom_ = atomOf(c, encoding);
    if (xcb_connection_has_error(c))
        return nullptr;
    probe->roundTripUs_ = best;
    return probe;
}

FontProbe::FontProbe() = default;

FontProbe::~FontProbe()
{
    if (connection_)
        xcb_disconnect(connection_);
}

int FontProbe::fd() const
{
    return xcb_get_file_descriptor(connection_);
}

std::chrono::microseconds FontProbe::roundTrip() const
{
    return std::chrono::microseconds(long(roundTripUs_));
}

void FontProbe::fixWindow(size_t fonts)
{
    fixedWindow_ = std::min(fonts, maxWindow());
    resizeWindow();
}

void FontProbe::resizeWindow()
{
    if (fixedWindow_) {
        window_ = fixedWindow_;
        return;
    }
    /*
     * Enough fonts in flight that a new one reaches the server as it ends
     * the one before: one, and one more for each load that fits in a round
     * trip.  Until a load has been timed, one.
     */
    double covered = loadUs_ > 0 ? std::floor(roundTripUs_ / loadUs_) : 0;
    window_ = size_t(std::clamp(1.0 + covered, 1.0, double(maxWindow())));
}

void FontProbe::ask(std::vector<std::pair<size_t, std::string>> fonts)
{
    /* A font in flight is not asked again: its answer is on its way. */
    std::set<size_t> flying;
    for (const std::unique_ptr<Request> &request : inFlight_)
        if (request->kind == Request::query)
            flying.insert(request->id);
    for (const std::unique_ptr<Answering> &entry : answering_)
        flying.insert(entry->font->id);
    queue_.clear();
    for (std::pair<size_t, std::string> &font : fonts)
        if (!flying.count(font.first))
            queue_.push_back(std::move(font));
    send();
}

void FontProbe::send()
{
    bool sent = false;
    while (!queue_.empty() && fontsInFlight_ < window_) {
        std::pair<size_t, std::string> font = std::move(queue_.front());
        queue_.pop_front();
        uint32_t xid;
        if (!freeIds_.empty()) {
            xid = freeIds_.back();
            freeIds_.pop_back();
        } else {
            xid = xcb_generate_id(connection_);
        }
        size_t length = std::min<size_t>(font.second.size(), 0xffff);
        xcb_open_font(connection_, xid, uint16_t(length), font.second.data());
        auto request = std::make_unique<Request>();
        request->kind = Request::query;
        request->sequence = xcb_query_font(connection_, xid).sequence;
        request->id = font.first;
        request->xid = xid;
        request->sentAt = Clock::now();
        inFlight_.push_back(std::move(request));
        ++fontsInFlight_;
        ++fontsAsked_;
        sent = true;
    }
    if (sent)
        xcb_flush(connection_);
}

void FontProbe::readReplies(const std::function<void(ProbedFont &)> &answered, Clock::time_point until)
{
    bool askedAtoms = false;
    more_ = false;
    while (!inFlight_.empty()) {
        if (Clock::now() > until) {
            more_ = true;
            break;
        }
        void *reply = nullptr;
        xcb_generic_error_t *error = nullptr;
        if (!xcb_poll_for_reply(connection_, inFlight_.front()->sequence, &reply, &error))
            break;
        std::unique_ptr<Request> request = std::move(inFlight_.front());
        inFlight_.pop_front();
        if (request->kind == Request::atomName) {
            std::string name;
            if (reply) {
                auto *r = static_cast<xcb_get_atom_name_reply_t *>(reply);
                name.assign(xcb_get_atom_name_name(r), size_t(xcb_get_atom_name_name_length(r)));
            }
            atomNames_[request->xid] = name;
            atomsAsked_.erase(request->xid);
            std::free(reply);
            std::free(error);
            continue;
        }
        --fontsInFlight_;
        Clock::time_point now = Clock::now();
        Clock::time_point arrival = std::max(lastReply_, request->sentAt +
            std::chrono::microseconds(long(roundTripUs_)));
        /*
         * A load's time: the replies' mean spacing over the last 64 (they
         * come in bursts through a relay), each spacing counted from when
         * the reply could have come at the earliest.
         */
        double load = std::max(1.0, microsecondsBetween(arrival, now));
        spacings_.push_back(load);
        spacingSum_ += load;
        if (spacings_.size() > 64) {
            spacingSum_ -= spacings_.front();
            spacings_.pop_front();
        }
        loadUs_ = spacingSum_ / double(spacings_.size());
        lastReply_ = now;
        auto font = std::make_unique<ProbedFont>();
        font->id = request->id;
        auto entry = std::make_unique<Answering>();
        if (!reply) {
            /* Not loaded: the font stays open only where the open itself worked. */
            if (!error || error->error_code != badFontError)
                xcb_close_font(connection_, request->xid);
            freeIds_.push_back(request->xid);
            std::free(error);
            entry->font = std::move(font);
            answering_.push_back(std::move(entry));
            continue;
        }
        xcb_close_font(connection_, request->xid);
        freeIds_.push_back(request->xid);
        auto *r = static_cast<xcb_query_font_reply_t *>(reply);
        font->loaded = true;
        XFontStruct &m = font->metrics;
        copyChar(&m.min_bounds, r->min_bounds);
        copyChar(&m.max_bounds, r->max_bounds);
        m.min_char_or_byte2 = r->min_char_or_byte2;
        m.max_char_or_byte2 = r->max_char_or_byte2;
        m.min_byte1 = r->min_byte1;
        m.max_byte1 = r->max_byte1;
        m.default_char = r->default_char;
        m.all_chars_exist = r->all_chars_exist;
        m.direction = r->draw_direction;
        m.ascent = r->font_ascent;
        m.descent = r->font_descent;
        int chars = xcb_query_font_char_infos_length(r);
        const xcb_charinfo_t *infos = xcb_query_font_char_infos(r);
        font->perChar.resize(size_t(std::max(chars, 0)));
        for (int i = 0; i < chars; ++i)
            copyChar(&font->perChar[size_t(i)], infos[i]);
        m.per_char = font->perChar.empty() ? nullptr : font->perChar.data();
        const xcb_fontprop_t *props = xcb_query_font_properties(r);
        for (int i = 0, n = xcb_query_font_properties_length(r); i < n; ++i) {
            if (props[i].name == registryAtom_)
                entry->registry = props[i].value;
            else if (props[i].name == encodingAtom_)
                entry->encoding = props[i].value;
        }
        std::free(reply);
        for (uint32_t atom : {entry->registry, entry->encoding}) {
            if (!atom || atomNames_.count(atom) || atomsAsked_.count(atom))
                continue;
            atomsAsked_.insert(atom);
            auto ask = std::make_unique<Request>();
            ask->kind = Request::atomName;
            ask->xid = atom;
            ask->sequence = xcb_get_atom_name(connection_, atom).sequence;
            ask->sentAt = now;
            inFlight_.push_back(std::move(ask));
            askedAtoms = true;
        }
        entry->font = std::move(font);
        answering_.push_back(std::move(entry));
    }
    if (askedAtoms)
        xcb_flush(connection_);
    /* Hand on, in the order their replies came, the answers whose atoms are named. */
    auto named = [this](uint32_t atom) { return !atom || atomNames_.count(atom); };
    while (!answering_.empty() && named(answering_.front()->registry) &&
           named(answering_.front()->encoding)) {
        std::unique_ptr<Answering> entry = std::move(answering_.front());
        answering_.pop_front();
        if (entry->registry)
            entry->font->registry = atomNames_[entry->registry];
        if (entry->encoding)
            entry->font->encoding = atomNames_[entry->encoding];
        answered(*entry->font);
    }
}

bool FontProbe::poll(const std::function<void(ProbedFont &)> &answered, Clock::time_point until)
{
    if (xcb_connection_has_error(connection_)) {
        queue_.clear();
        return false;
    }
    /* The errors of opens that failed come as events: nothing waits for them. */
    while (xcb_generic_event_t *event = xcb_poll_for_event(connection_))
        std::free(event);
    readReplies(answered, until);
    resizeWindow();
    send();
    if (xcb_connection_has_error(connection_)) {
        queue_.clear();
        return false;
    }
    return true;
}
