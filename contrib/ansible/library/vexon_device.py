#!/usr/bin/python3
# -*- coding: utf-8 -*-
# Sets Vexon HD+ and Vexon SDI+ capture devices through vexonctl, which writes
# only the settings that differ from a device's own, so a run is idempotent.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: vexon_device
short_description: Set the settings of Vexon HD+ and Vexon SDI+ capture devices
description:
  - Runs C(vexonctl) on the managed host to bring one device, or every attached
    device of one model, to the given settings.
  - Only settings whose value differs from the device's current one are
    written, so a second run with the same settings changes nothing.
  - Every value is checked against the device's model before anything is
    written; one invalid value and nothing is written.
  - Supports check mode (C(vexonctl --dry-run)) and diff mode (each changed
    setting's value before and after, per device).
options:
  device:
    description:
      - The device to set, by its full serial text (stays the same for good)
        or the number C(vexonctl list) prints.
      - Exactly one of C(device) and C(hardware_id) is given.
    type: str
  hardware_id:
    description:
      - Sets every attached device of this model, named by its hardware ID
        (C(4F195300) for the Vexon HD+, C(4F195301) for the Vexon SDI+).
      - Devices of other models are not touched.
    type: str
  settings:
    description:
      - The settings to reach, with the keys of C(vexonctl set) (C(edid),
        C(audio-input), C(volume), C(transfer-pipe), C(name), C(output));
        values as texts or numbers.
      - A C(settings) object of C(vexonctl show --json) is taken as it is.
      - An EDID file (C(edid)) is named by its absolute path on the managed host.
      - 'YAML reads a bare C(off), C(on), C(yes) or C(no) as true or false:
        quote such a value, as in C(output: "off"). A true or false value is
        refused.'
    type: dict
    required: true
  vexonctl:
    description:
      - Path of the C(vexonctl) program on the managed host.
      - Found on the managed host's C(PATH) when not given.
    type: path
notes:
  - Fails while the configuration window runs on the host (vexonctl's exit
    code 3) and waits while another vexonctl changes the devices.
  - A new USB C(name) shows only once the device has been plugged in again;
    until then each run writes it again and reports a change.
author:
  - Vexon+ configuration tool developers
"""

EXAMPLES = r"""
- name: Every HDMI capture device takes bulk transfers at volume 80
  vexon_device:
    hardware_id: "4F195300"
    settings:
      volume: 80
      transfer-pipe: bulk
      edid: 1920x1080

- name: One device, by its serial text, without a fixed output size
  vexon_device:
    device: VXH2207000123
    settings:
      audio-input: hdmi + line in
      output: "off"

- name: A device's settings saved with "vexonctl show --json" go back as they were
  vexon_device:
    device: VXS2207000456
    settings: "{{ (lookup('file', 'sdi.json') | from_json).settings }}"
    vexonctl: /opt/vexon/bin/vexonctl
"""

RETURN = r"""
changed:
  description: Whether any setting of any device differed (and, outside check mode, was written).
  returned: always
  type: bool
changes:
  description: One entry per device that was set, as C(vexonctl set --json) reports it.
  returned: success
  type: list
  elements: dict
  contains:
    number:
      description: The device's number in C(vexonctl list) during this run.
      type: int
    serial:
      description: The device's full serial text.
      type: str
    changed:
      description: Whether a setting of this device differed.
      type: bool
    changes:
      description: Each setting that differed, with its value before (null when
        the device did not answer) and after.
      type: list
      elements: dict
      sample: [{"setting": "volume", "from": 50, "to": 80}]
  sample:
    - number: 0
      serial: VXH2207000123
      changed: true
      changes: [{"setting": "volume", "from": 50, "to": 80}]
rc:
  description: The exit code of vexonctl (1 a device failed, 2 an invalid value,
    nothing written, 3 the configuration window runs).
  returned: when vexonctl ran
  type: int
stderr:
  description: What vexonctl wrote to its standard error.
  returned: when vexonctl ran
  type: str
"""

import json
import os

from ansible.module_utils.basic import AnsibleModule


def refused_setting_types(settings):
    """A sentence naming a setting whose value YAML turned into true or false."""
    for key, value in settings.items():
        if isinstance(value, bool):
            return (
                'The setting %s is %s: YAML reads a bare off, on, yes or no as true or false; '
                'quote the value ("off").' % (key, str(value).lower())
            )
    return None


def find_vexonctl(module):
    path = module.params['vexonctl']
    if path is None:
        return module.get_bin_path('vexonctl', required=True)
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        module.fail_json(msg='%s is not an executable program.' % path)
    return path


def run_vexonctl(module, vexonctl):
    """set for one device, apply for every device of a model. Either way the
    settings go to vexonctl's standard input as JSON, so no value is ever taken
    for an option and no file is left on the host."""
    settings = module.params['settings']
    if module.params['device'] is not None:
        command = ['set', module.params['device'], '--from', '-']
        document = settings
    else:
        command = ['apply', '-']
        match = {'hardwareId': module.params['hardware_id']}
        document = {'devices': [{'match': match, 'settings': settings}]}
    arguments = [vexonctl] + command + ['--json']
    if module.check_mode:
        arguments.append('--dry-run')
    return module.run_command(arguments, data=json.dumps(document), expand_user_and_vars=False)


def failure_sentence(rc, stdout, stderr):
    """vexonctl's own sentence: the error object --json leaves as the last line of
    standard output, else the last line of standard error."""
    lines = stdout.strip().splitlines()
    if lines:
        try:
            result = json.loads(lines[-1])
        except ValueError:
            result = None
        if isinstance(result, dict) and isinstance(result.get('error'), str) and result['error']:
            return result['error']
    errors = stderr.strip().splitlines()
    if errors:
        return errors[-1]
    return 'vexonctl ended with exit code %d and said nothing.' % rc


def is_change(change):
    return (
        isinstance(change, dict)
        and isinstance(change.get('setting'), str)
        and 'from' in change
        and 'to' in change
    )


def is_device_result(result):
    return (
        isinstance(result, dict)
        and isinstance(result.get('serial'), str)
        and isinstance(result.get('changed'), bool)
        and isinstance(result.get('changes'), list)
        and all(is_change(change) for change in result['changes'])
    )


def device_results(stdout):
    """The per-device results of set (one object) or apply (an array), or None
    when standard output holds something else."""
    try:
        results = json.loads(stdout)
    except ValueError:
        return None
    if isinstance(results, dict):
        results = [results]
    if not isinstance(results, list) or not all(is_device_result(r) for r in results):
        return None
    return results


def value_text(value):
    return 'unknown' if value is None else str(value)


def device_diff(result):
    changes = result['changes']
    header = 'device %s' % result['serial']
    return {
        'before_header': header,
        'after_header': header,
        'before': ''.join('%s: %s\n' % (c['setting'], value_text(c['from'])) for c in changes),
        'after': ''.join('%s: %s\n' % (c['setting'], value_text(c['to'])) for c in changes),
    }


def main():
    module = AnsibleModule(
        argument_spec=dict(
            device=dict(type='str'),
            hardware_id=dict(type='str'),
            settings=dict(type='dict', required=True),
            vexonctl=dict(type='path'),
        ),
        mutually_exclusive=[('device', 'hardware_id')],
        required_one_of=[('device', 'hardware_id')],
        supports_check_mode=True,
    )
    refused = refused_setting_types(module.params['settings'])
    if refused:
        module.fail_json(msg=refused)

    vexonctl = find_vexonctl(module)
    rc, stdout, stderr = run_vexonctl(module, vexonctl)
    if rc != 0:
        module.fail_json(msg=failure_sentence(rc, stdout, stderr), rc=rc, stderr=stderr)

    results = device_results(stdout)
    if results is None:
        module.fail_json(msg='vexonctl printed no result of the expected form.', rc=rc,
                         stdout=stdout, stderr=stderr)
    outcome = dict(
        changed=any(result['changed'] for result in results),
        changes=results,
        rc=rc,
        stderr=stderr,
    )
    if module._diff:
        outcome['diff'] = [device_diff(result) for result in results if result['changed']]
    module.exit_json(**outcome)


if __name__ == '__main__':
    main()
