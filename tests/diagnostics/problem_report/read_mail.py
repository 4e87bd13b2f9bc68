"""Reads a mail as a mail reader would, and prints what it holds as JSON: the recipients, the subject, the text and
the SHA-256 of each attachment by its file name."""

import email
import email.policy
import hashlib
import json
import sys

with open(sys.argv[1], "rb") as file:
    message = email.message_from_binary_file(file, policy=email.policy.default)

body = ""
attachments = {}
for part in message.walk():
    if part.is_multipart():
        continue
    if part.get_filename():
        attachments[part.get_filename()] = hashlib.sha256(part.get_payload(decode=True)).hexdigest()
    else:
        body += part.get_payload(decode=True).decode("cp1252")

print(json.dumps({"to": str(message["To"]), "subject": str(message["Subject"]), "body": body,
                  "attachments": attachments}))
