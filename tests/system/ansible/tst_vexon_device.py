#!/usr/bin/python3
"""The vexon_device Ansible module, run by ansible-playbook on this machine
(local connection) against the build's vexonctl on a simulated world.

Each test runs in a folder of its own, which holds the world and journal files,
the device lock, Ansible's configuration, temporary files and home, so that
neither the machine's devices nor the user's Ansible set-up take part.

Environment: VEXONCTL_PROGRAM (the vexonctl to run), VEXON_WINDOW_PROGRAM (the
window program) and VEXON_ANSIBLE_DIR (the folder contrib/ansible of the
sources)."""

import copy
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

VEXONCTL = os.environ['VEXONCTL_PROGRAM']
WINDOW_PROGRAM = os.environ['VEXON_WINDOW_PROGRAM']
ANSIBLE_DIR = os.environ['VEXON_ANSIBLE_DIR']
SET_DEVICES = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'set_devices.yml')
EXAMPLE_PLAYBOOK = os.path.join(ANSIBLE_DIR, 'playbook.yml')
ANSIBLE_PLAYBOOK = shutil.which('ansible-playbook')

HDMI = '4F195300'
SDI = '4F195301'
HD_SERIAL = 'VXH2207000123'
SDI_SERIAL = 'VXS2207000456'
SECOND_HD_SERIAL = 'VXH2207000789'
VOLUME = '251'
TRANSFER_PIPE = '10'


def device(hardware_id, description, serial, **keys):
    return dict(hardwareId=hardware_id, description=description, serial=serial, **keys)


HD = device(HDMI, 'Vexon HD+', HD_SERIAL)
SDI_DEVICE = device(SDI, 'Vexon SDI+', SDI_SERIAL)
SECOND_HD = device(HDMI, 'Vexon HD+', SECOND_HD_SERIAL)

LOUD_AND_BULK = {'volume': 80, 'transfer-pipe': 'bulk'}
LOUD_AND_BULK_CHANGES = [
    {'setting': 'volume', 'from': 50, 'to': 80},
    {'setting': 'transfer-pipe', 'from': 'Isochronous', 'to': 'Bulk'},
]


def setting_writes(journal):
    """Every write of a device setting as (device, property, value), in call
    order; the slot selection (978, then 968) of the EDID read that opening a
    device makes is left out. A byte buffer's value is its length."""
    lines = journal.split('\n')
    found = []
    at = 0
    while at < len(lines):
        fields = lines[at].split()
        at += 1
        if len(fields) < 3 or not fields[0].startswith('QCAP_SET_') or \
                fields[0].startswith('QCAP_SET_SYSTEM') or fields[1] == 'device=-1':
            continue
        if fields[2] == 'values=978,1' and at + 1 < len(lines) and \
                lines[at + 1].startswith('QCAP_GET_DEVICE_CUSTOM_PROPERTY_EX'):
            at += 1  # and its 968
            continue
        setting, _, value = fields[2][len('values='):].partition(',')
        found.append((fields[1][len('device='):], setting, value))
    return found


class Play:
    """What one ansible-playbook run left: its exit code, its screen output and
    the set_devices.yml task's result (None for another playbook)."""

    def __init__(self, completed, result):
        self.rc = completed.returncode
        self.output = completed.stdout
        self.result = result


class Sandbox:
    def __init__(self, test, devices):
        self.m_test = test
        self.m_folder = tempfile.mkdtemp(prefix='vexon-ansible-')
        test.addCleanup(shutil.rmtree, self.m_folder)
        self.m_world = {'devices': copy.deepcopy(devices)}
        self.write_world()
        self.m_inventory = self.write('inventory.ini', (
            '[capture_pcs]\n'
            'localhost ansible_connection=local ansible_python_interpreter=/usr/bin/python3\n'))
        configuration = self.write('ansible.cfg', (
            '[defaults]\n'
            'library = {library}\n'
            'local_tmp = {folder}/ansible-local\n'
            'remote_tmp = {folder}/ansible-remote\n'
            'retry_files_enabled = False\n'
            'nocows = True\n'
            'nocolor = True\n'
            'localhost_warning = False\n'
            'stdout_callback = default\n').format(
                library=os.path.join(ANSIBLE_DIR, 'library'), folder=self.m_folder))
        environment = {name: value for name, value in os.environ.items()
                       if not name.startswith('ANSIBLE_')}
        environment.update(
            HOME=self.m_folder,
            TMPDIR=self.m_folder,
            ANSIBLE_CONFIG=configuration,
            # The example playbook finds vexonctl on PATH, as on a capture PC.
            PATH=os.path.dirname(VEXONCTL) + os.pathsep + environment.get('PATH', ''),
            VEXON_SIM_WORLD=self.path('world.json'),
            VEXON_SIM_JOURNAL=self.journal_path(),
            VEXON_DEVICE_LOCK=self.path('devices.lock'),
        )
        self.m_environment = environment

    def path(self, name):
        return os.path.join(self.m_folder, name)

    def journal_path(self):
        return self.path('journal.log')

    def write(self, name, text):
        with open(self.path(name), 'w') as file:
            file.write(text)
        return self.path(name)

    def write_world(self):
        self.write('world.json', json.dumps(self.m_world))

    def journal(self):
        """The journal of the runs since it was last cleared; every run opens the
        devices, so an empty journal means vexonctl never ran."""
        if not os.path.exists(self.journal_path()):
            return ''
        with open(self.journal_path()) as file:
            return file.read()

    def keep_written_values(self):
        """A device keeps what was written to it, while each vexonctl starts the
        simulated world afresh from its file: the file takes the values the
        journal saw written, and the journal is cleared."""
        for number, setting, value in setting_writes(self.journal()):
            self.m_test.assertTrue(value.isdigit(), 'only plain properties are kept: ' + setting)
            self.m_world['devices'][int(number)].setdefault('properties', {})[setting] = int(value)
        self.write_world()
        os.remove(self.journal_path())

    def start_window(self):
        """Starts the window program on the sandbox's devices, offscreen, and
        returns once it holds them; it is ended when the test ends."""
        environment = dict(self.m_environment, QT_QPA_PLATFORM='offscreen',
                           QT_QUICK_BACKEND='software', VEXON_SIM_JOURNAL=self.path('window.log'),
                           QT_LOGGING_RULES='vexon.*.debug=true')
        # Its output goes to a file, which never fills up as a pipe nobody reads would.
        with open(self.path('window-output.txt'), 'w') as output:
            window = subprocess.Popen([WINDOW_PROGRAM], env=environment,
                                      cwd=os.path.dirname(VEXONCTL), stdout=output,
                                      stderr=subprocess.STDOUT)
        self.m_test.addCleanup(window.wait, 60)
        self.m_test.addCleanup(window.terminate)
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline and window.poll() is None:
            with open(self.path('window-output.txt')) as output:
                # Logged once it holds the device lock and its window is up.
                if 'listening for restore requests' in output.read():
                    return
            time.sleep(0.1)
        with open(self.path('window-output.txt')) as output:
            self.m_test.fail('the window did not start: ' + output.read())

    def play(self, extra_vars, *options, playbook=SET_DEVICES):
        extra_vars = dict(extra_vars, vexonctl_program=VEXONCTL,
                          result_file=self.path('result.json'))
        self.m_test.assertIsNotNone(
            ANSIBLE_PLAYBOOK, 'ansible-playbook is missing: scripts/install-deps.sh installs it')
        completed = subprocess.run(
            [ANSIBLE_PLAYBOOK, '-i', self.m_inventory, '-e', json.dumps(extra_vars), playbook]
            + list(options),
            env=self.m_environment, cwd=self.m_folder, stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT, universal_newlines=True, timeout=300)
        result = None
        if playbook == SET_DEVICES:
            self.m_test.assertTrue(os.path.exists(extra_vars['result_file']), completed.stdout)
            with open(extra_vars['result_file']) as file:
                result = json.load(file)
            os.remove(extra_vars['result_file'])
        self.m_test.assertEqual(completed.returncode, 0, completed.stdout)
        return Play(completed, result)


# A world of two HDMI devices around an SDI one, and the ways to name what is
# set: one device by its serial text or its list number, or every device of the
# HDMI model.
WORLD = [HD, SDI_DEVICE, SECOND_HD]
TARGETS = [
    ('one device', {'vexon_device': HD_SERIAL}, [('0', HD_SERIAL)]),
    ('every HDMI device', {'vexon_hardware_id': HDMI},
     [('0', HD_SERIAL), ('2', SECOND_HD_SERIAL)]),
    ('one device by its number', {'vexon_device': '0'}, [('0', HD_SERIAL)]),
]


def play_vars(target, settings=None):
    return dict(target, vexon_settings=settings or LOUD_AND_BULK)


def device_changes(devices, changes):
    return [{'number': int(number), 'serial': serial, 'changed': bool(changes),
             'changes': changes} for number, serial in devices]


class VexonDeviceModule(unittest.TestCase):
    maxDiff = None

    def assert_succeeded(self, play):
        self.assertFalse(play.result.get('failed'), play.output)

    def assert_failed(self, play, sentence, rc):
        self.assertTrue(play.result.get('failed'), play.output)
        self.assertEqual(play.result['msg'], sentence)
        self.assertEqual(play.result['rc'], rc)

    def assert_ran_without_setting_writes(self, sandbox):
        self.assertIn('QCAP_CREATE', sandbox.journal())
        self.assertEqual(setting_writes(sandbox.journal()), [])

    def test_a_second_run_with_the_same_settings_changes_nothing(self):
        for name, target, devices in TARGETS:
            with self.subTest(name):
                sandbox = Sandbox(self, WORLD)
                first = sandbox.play(play_vars(target))
                self.assert_succeeded(first)
                self.assertTrue(first.result['changed'])
                self.assertEqual(first.result['changes'],
                                 device_changes(devices, LOUD_AND_BULK_CHANGES))
                self.assertEqual(
                    [(number, setting) for number, setting, _ in setting_writes(sandbox.journal())],
                    [(number, setting) for number, _ in devices
                     for setting in (VOLUME, TRANSFER_PIPE)])
                self.assertIn('changed=1', first.output)

                sandbox.keep_written_values()
                second = sandbox.play(play_vars(target))
                self.assert_succeeded(second)
                self.assertFalse(second.result['changed'])
                self.assertEqual(second.result['changes'], device_changes(devices, []))
                self.assert_ran_without_setting_writes(sandbox)
                self.assertIn('changed=0', second.output)

    def test_check_mode_reports_the_change_and_writes_nothing(self):
        for name, target, devices in TARGETS:
            with self.subTest(name):
                sandbox = Sandbox(self, WORLD)
                play = sandbox.play(play_vars(target), '--check')
                self.assert_succeeded(play)
                self.assertTrue(play.result['changed'])
                self.assertEqual(play.result['changes'],
                                 device_changes(devices, LOUD_AND_BULK_CHANGES))
                self.assert_ran_without_setting_writes(sandbox)

    def test_diff_mode_shows_each_changed_setting_before_and_after(self):
        for name, target, devices in TARGETS:
            with self.subTest(name):
                sandbox = Sandbox(self, WORLD)
                settings = dict(LOUD_AND_BULK, **{'audio-input': 'hdmi'})
                play = sandbox.play(play_vars(target, settings), '--diff', '--check')
                before = '\n-volume: 50\n-transfer-pipe: Isochronous\n'
                after = '\n+volume: 80\n+transfer-pipe: Bulk\n'
                for _, serial in devices:
                    self.assertIn('--- before: device %s\n+++ after: device %s\n' %
                                  (serial, serial), play.output)
                self.assertEqual(play.output.count(before), len(devices), play.output)
                self.assertEqual(play.output.count(after), len(devices), play.output)
                # The audio input already is HDMI: the diff leaves it out.
                self.assertNotIn('audio-input', play.output)

                without_diff = sandbox.play(play_vars(target), '--check')
                self.assertNotIn('--- before', without_diff.output)

    def test_a_refused_setting_fails_with_vexonctls_sentence_and_writes_nothing(self):
        one_device = TARGETS[0][1]
        every_hdmi_device = TARGETS[1][1]
        cases = [
            ('volume out of range', one_device, {'volume': 500}, 2,
             'volume must be a whole number from 0 to 100.'),
            ('unknown setting', one_device, {'brightness': 3}, 2,
             'There is no setting brightness; the settings are edid, audio-input, volume, '
             'transfer-pipe, name and output.'),
            ('one valid, one invalid', one_device, {'volume': 80, 'transfer-pipe': 'sideways'}, 2,
             'transfer-pipe must be isochronous or bulk.'),
            ('a setting of the other model', {'vexon_device': SDI_SERIAL}, {'edid': '1920x1080'},
             2, 'The preferred EDID can be set only on the HDMI model (hardware ID 4F195300), '
             'not on device 1.'),
            ('no such device', {'vexon_device': 'VXH0000000000'}, {'volume': 80}, 1,
             'No device "VXH0000000000" is listed; "vexonctl list" shows the devices and their '
             'numbers.'),
            ('volume out of range for every HDMI device', every_hdmi_device, {'volume': 500}, 2,
             'Device 0 (VXH2207000123): volume must be a whole number from 0 to 100. '
             'Nothing was written.'),
            ('a setting the SDI model lacks, for its devices', {'vexon_hardware_id': SDI},
             {'edid': '1920x1080'}, 2,
             'Device 1 (VXS2207000456): The preferred EDID can be set only on the HDMI model '
             '(hardware ID 4F195300), not on device 1. Nothing was written.'),
        ]
        for name, target, settings, rc, sentence in cases:
            with self.subTest(name):
                sandbox = Sandbox(self, WORLD)
                play = sandbox.play(play_vars(target, settings))
                self.assert_failed(play, sentence, rc)
                self.assertEqual(setting_writes(sandbox.journal()), [])

    def test_a_write_the_device_refuses_fails_with_its_sentence(self):
        for name, target, _ in TARGETS:
            with self.subTest(name):
                refusing = dict(HD, failProperties=[int(VOLUME)])
                sandbox = Sandbox(self, [refusing, SDI_DEVICE, SECOND_HD])
                play = sandbox.play(play_vars(target, {'volume': 80}))
                self.assert_failed(play, 'Vexon HD+ [VXH220] did not take the new volume.', 1)

    def test_every_hdmi_device_still_takes_the_settings_when_one_fails(self):
        refusing = dict(HD, failProperties=[int(VOLUME)])
        sandbox = Sandbox(self, [refusing, SDI_DEVICE, SECOND_HD])
        sandbox.play(play_vars(TARGETS[1][1], {'volume': 80}))
        self.assertIn(('2', VOLUME), [(number, setting) for number, setting, _ in
                                      setting_writes(sandbox.journal())])

    def test_the_example_playbook_sets_every_hdmi_device_of_the_group(self):
        sandbox = Sandbox(self, WORLD)
        play = sandbox.play({}, playbook=EXAMPLE_PLAYBOOK)
        self.assertIn('changed=1', play.output)
        written = {number for number, _, _ in setting_writes(sandbox.journal())}
        self.assertEqual(written, {'0', '2'})

    def test_a_running_window_fails_the_task_and_nothing_is_written(self):
        sandbox = Sandbox(self, WORLD)
        sandbox.start_window()
        play = sandbox.play(play_vars(TARGETS[0][1]))
        self.assert_failed(
            play, 'The Vexon+ configuration tool is running; close its window first, so that '
            'only one program drives the devices.', 3)
        self.assertEqual(sandbox.journal(), '')

    def test_a_yaml_truth_value_is_refused_before_vexonctl_runs(self):
        sandbox = Sandbox(self, WORLD)
        play = sandbox.play(play_vars(TARGETS[0][1], {'volume': 80, 'output': False}))
        self.assertTrue(play.result.get('failed'), play.output)
        self.assertIn('The setting output is false', play.result['msg'])
        self.assertEqual(sandbox.journal(), '')


if __name__ == '__main__':
    unittest.main(verbosity=2)
