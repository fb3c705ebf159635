! One case per run, chosen by the number on standard input: unit 0 on standard error, and the
! run-time's console codes refused as unit numbers by every statement that takes a unit.
program units
  use iso_fortran_env, only: error_unit
  implicit none
  integer :: k, ios, n
  logical :: exists, opened
  character(len=8) :: action, name
  character(len=12) :: line
  read(*,*) k
  select case (k)
  case (1)
    ! Standard error without an OPEN: each record on its own line, no control character.
    write(error_unit, *) 'list'
    write(0, '(a)') 'formatted'
    write(0, '(a,i3)', advance='no') 'n=', 7
    write(0, '(a)') ' end'
    print '(a)', ' on standard output'
  case (2)
    ! INQUIRE of unit 0 answers as for a connected unit.
    inquire(0, exist=exists, opened=opened, number=n, action=action, name=name)
    print '(1x,l1,1x,l1,i3,1x,a,a)', exists, opened, n, action, name
  case (3)
    ! An OPEN of unit 0 replaces standard error until the unit is closed.
    open(0, file='zero.txt', status='replace')
    write(0, '(a)') 'to the file'
    close(0)
    write(0, '(a)') 'to standard error'
    open(3, file='zero.txt', status='old')
    read(3, '(a)') line
    print '(1x,a)', line
  case (4)
    ! Each statement on the run-time's codes for standard output, standard input and standard
    ! error: error 114 as for any number out of range (-1, 32768).
    call codes(-32762, -32763, -32764)
  case (5)
    ! Without IOSTAT= the console code is reported as error 114 at its line.
    n = -32762
    write(n, *) 'x'
  case (6)
    ! Standard error is written, never read: the report names unit 0.
    read(0, *) n
  case (7)
    ! Unit 6 still reaches the console, unit 5 too (one value on standard input after k).
    read(5, *) n
    write(6, '(1x,a,i2)') 'read', n
  case (8)
    ! The console units' names are no files: INQUIRE by them finds no unit, so no code.
    write(0, '(a)') 'e'
    print '(1x,a)', 'o'
    read(*, *) n
    inquire(file='STDERR', number=n)
    write(*, '(1x,i3)', advance='no') n
    inquire(file='STDOUT', number=n)
    write(*, '(i3)', advance='no') n
    inquire(file='STDIN', number=n)
    write(*, '(i3)') n
  end select
contains
  subroutine codes(out, in, err)
    integer, intent(in) :: out, in, err
    integer :: ios, low, high
    open(out, file='codes.txt', iostat=ios)
    call show(ios)
    write(out, *, iostat=ios) 'x'
    call show(ios)
    read(in, *, iostat=ios) n
    call show(ios)
    write(err, *, iostat=ios) 'x'
    call show(ios)
    close(out, iostat=ios)
    call show(ios)
    rewind(in, iostat=ios)
    call show(ios)
    backspace(out, iostat=ios)
    call show(ios)
    endfile(out, iostat=ios)
    call show(ios)
    flush(out, iostat=ios)
    call show(ios)
    low = -1
    high = 32768
    write(low, *, iostat=ios) 'x'
    call show(ios)
    write(high, *, iostat=ios) 'x'
    call show(ios)
    ! A number out of range is a unit that does not exist.
    inquire(out, exist=exists, opened=opened, iostat=ios)
    print '(1x,l1,1x,l1,i4)', exists, opened, ios
  end subroutine codes
  subroutine show(status)
    integer, intent(in) :: status
    write(*, '(i6)', advance='no') status
  end subroutine show
end program units
