/*
 * relay - a remote display on this machine: listens on TCP 127.0.0.1:6000+M
 * (the display 127.0.0.1:M), connects each client it accepts to the local X
 * server's socket /tmp/.X11-unix/X<N> and forwards the bytes both ways,
 * holding each chunk DELAY milliseconds before passing it on.  A request
 * that waits for its reply then takes twice DELAY more, as over a network
 * with that round trip; chunks in flight do not wait for each other.
 *
 * usage: relay M N DELAY_MS
 * Prints "ready" on standard output once it listens; runs until killed.
 * On SIGUSR1 it prints the bytes each client has sent and received so far,
 * a line "client K up U down D" per connection open (K counts them from 1
 * in the order they came), then "counted".
 */
#define _GNU_SOURCE /* ppoll */
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

enum { maxClients = 32, chunkSize = 65536 };

struct chunk {
    struct chunk *next;
    double due; /* ms on the monotonic clock */
    size_t length, sent;
    char data[];
};

/* One direction of one client: bytes read from `from`, written to `to`. */
struct pipe {
    int from, to;
    struct chunk *head, *tail;
    int closed; /* `from` reached its end: close `to` once all is written */
    unsigned long long bytes; /* read from `from` so far */
};

struct client {
    int used;
    int number; /* in the order the clients came, from 1 */
    struct pipe up, down; /* client -> server, server -> client */
};

static struct client clients[maxClients];
static double delayMs;
static volatile sig_atomic_t countsAsked;

static void askCounts(int signal)
{
    (void)signal;
    countsAsked = 1;
}

static void printCounts(void)
{
    for (int i = 0; i < maxClients; i++)
        if (clients[i].used)
            printf("client %d up %llu down %llu\n", clients[i].number, clients[i].up.bytes,
                   clients[i].down.bytes);
    printf("counted\n");
    fflush(stdout);
}

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static int connectServer(int display)
{
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "/tmp/.X11-unix/X%d", display);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, (struct sockaddr *)&addr, sizeof addr) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    return fd;
}

static void drop(struct client *c)
{
    struct pipe *pipes[2] = {&c->up, &c->down};
    for (int i = 0; i < 2; i++) {
        while (pipes[i]->head) {
            struct chunk *next = pipes[i]->head->next;
            free(pipes[i]->head);
            pipes[i]->head = next;
        }
    }
    close(c->up.from);
    close(c->down.from);
    memset(c, 0, sizeof *c);
}

/* Reads what is there; false when the connection is gone. */
static int readChunk(struct pipe *p)
{
    struct chunk *c = malloc(sizeof *c + chunkSize);
    if (!c)
        return 0;
    ssize_t n = read(p->from, c->data, chunkSize);
    if (n <= 0) {
        free(c);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return 1;
        p->closed = 1;
        return 1;
    }
    p->bytes += (unsigned long long)n;
    c->next = NULL;
    c->due = nowMs() + delayMs;
    c->length = (size_t)n;
    c->sent = 0;
    if (p->tail)
        p->tail->next = c;
    else
        p->head = c;
    p->tail = c;
    return 1;
}

/* Writes the chunks that are due; false when the connection is gone. */
static int writeDue(struct pipe *p, double now)
{
    while (p->head && p->head->due <= now) {
        struct chunk *c = p->head;
        ssize_t n = write(p->to, c->data + c->sent, c->length - c->sent);
        if (n < 0)
            return errno == EINTR || errno == EAGAIN;
        c->sent += (size_t)n;
        if (c->sent < c->length)
            return 1;
        p->head = c->next;
        if (!p->head)
            p->tail = NULL;
        free(c);
    }
    return !(p->closed && !p->head);
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: relay M N DELAY_MS\n");
        return 2;
    }
    int listenDisplay = atoi(argv[1]), serverDisplay = atoi(argv[2]);
    delayMs = atof(argv[3]);
    signal(SIGPIPE, SIG_IGN);
    struct sigaction counts;
    memset(&counts, 0, sizeof counts);
    counts.sa_handler = askCounts; /* no SA_RESTART: poll returns at once */
    sigaction(SIGUSR1, &counts, NULL);
    /* SIGUSR1 comes only while ppoll waits, so that none is missed before it waits. */
    sigset_t blocked, waiting;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blocked, &waiting);
    int clientsCame = 0;

    int listener = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons((unsigned short)(6000 + listenDisplay));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, (struct sockaddr *)&addr, sizeof addr) != 0 || listen(listener, 16) != 0) {
        perror("relay: listen");
        return 1;
    }
    printf("ready\n");
    fflush(stdout);

    for (;;) {
        if (countsAsked) {
            countsAsked = 0;
            printCounts();
        }
        struct pollfd fds[1 + 2 * maxClients];
        struct pipe *owners[1 + 2 * maxClients];
        int n = 0;
        fds[n].fd = listener;
        fds[n].events = POLLIN;
        owners[n++] = NULL;
        double now = nowMs(), next = -1;
        for (int i = 0; i < maxClients; i++) {
            if (!clients[i].used)
                continue;
            struct pipe *pipes[2] = {&clients[i].up, &clients[i].down};
            for (int k = 0; k < 2; k++) {
                struct pipe *p = pipes[k];
                if (p->head && (next < 0 || p->head->due < next))
                    next = p->head->due;
                fds[n].fd = p->from;
                fds[n].events = p->closed ? 0 : POLLIN;
                owners[n++] = p;
            }
        }
        int timeout = next < 0 ? -1 : (int)(next - now + 1);
        if (timeout < 0 && next >= 0)
            timeout = 0;
        struct timespec wait = {timeout / 1000, (long)(timeout % 1000) * 1000000L};
        if (ppoll(fds, (nfds_t)n, timeout < 0 ? NULL : &wait, &waiting) < 0) {
            if (errno != EINTR) {
                perror("relay: poll");
                return 1;
            }
            continue; /* a signal: no revents to read */
        }
        if (fds[0].revents & POLLIN) {
            int fd = accept(listener, NULL, NULL);
            int server = fd >= 0 ? connectServer(serverDisplay) : -1;
            int slot = -1;
            for (int i = 0; i < maxClients && slot < 0; i++)
                if (!clients[i].used)
                    slot = i;
            if (fd >= 0 && (server < 0 || slot < 0)) {
                close(fd);
                if (server >= 0)
                    close(server);
            } else if (fd >= 0) {
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                struct client *c = &clients[slot];
                c->used = 1;
                c->number = ++clientsCame;
                c->up.from = fd;
                c->up.to = server;
                c->down.from = server;
                c->down.to = fd;
            }
        }
        for (int i = 1; i < n; i++)
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
                readChunk(owners[i]);
        now = nowMs();
        for (int i = 0; i < maxClients; i++) {
            if (!clients[i].used)
                continue;
            if (!writeDue(&clients[i].up, now) || !writeDue(&clients[i].down, now))
                drop(&clients[i]);
        }
    }
}
