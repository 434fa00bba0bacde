"""A local web server for the updprobe tests.

listserver.py FOLDER serves the files of FOLDER on 127.0.0.1, on a port the
system picks, and prints that port on a line of its own once it listens.
Besides the files it answers:
  /moved/NAME   302, to /NAME
  /broken       500
  /stall        nothing at all: it reads the request and never answers
It runs until it is killed.
"""
import functools
import http.server
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/moved/"):
            self.send_response(302)
            self.send_header("Location", "/" + self.path[len("/moved/"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path == "/broken":
            self.send_error(500)
            return
        if self.path == "/stall":
            time.sleep(3600)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


def main():
    handler = functools.partial(Handler, directory=sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
