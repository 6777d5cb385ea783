# An aiosmtpd handler for the tests: each message's envelope and its bytes, as received after the
# end of DATA (dot-stuffing undone), go into the file named on the command line, written whole.
import os


class SaveMessage:
    def __init__(self, path):
        self.path = path

    @classmethod
    def from_cli(cls, parser, *args):
        return cls(args[0])

    async def handle_DATA(self, server, session, envelope):
        head = "MAIL FROM:%s\nRCPT TO:%s\n" % (envelope.mail_from, ",".join(envelope.rcpt_tos))
        with open(self.path + ".part", "wb") as out:
            out.write(head.encode("utf-8") + envelope.original_content)
        os.replace(self.path + ".part", self.path)
        return "250 OK"
