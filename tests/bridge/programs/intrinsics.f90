! One case per run, chosen by the word on standard input: the intrinsics and statements besides
! input and output that reach the command line, the units, the console, a pause or the end.
program intrinsics
  use iso_c_binding, only: c_int
  implicit none
  interface
    subroutine c_exit(code) bind(c, name='exit')
      import :: c_int
      integer(c_int), value :: code
    end subroutine c_exit
  end interface
  character(len=8) :: choice
  character(len=400) :: v
  character(len=3) :: s
  integer :: i, n, l, st, es, cs
  integer :: iargc
  integer(8) :: count, rate, top
  integer :: values(8)
  character(len=8) :: date
  read(*,'(A)') choice
  select case (trim(choice))
  case ('args')
    ! Every form of the command line: the whole, too short, each argument, one past them.
    n = command_argument_count()
    write(*,'(1X,A,I4)') 'count=', n
    call get_command(v, l, st)
    write(*,'(1X,A,A,A,I4,A,I4)') 'cmd=[', trim(v), '] len=', l, ' st=', st
    call get_command(s, l, st)
    write(*,'(1X,A,A,A,I4,A,I4)') 'short=[', s, '] len=', l, ' st=', st
    do i = 0, n + 1
      v = 'x'
      call get_command_argument(i, v, l, st)
      write(*,'(1X,A,I2,A,A,A,I4,A,I4)') 'arg', i, '=[', trim(v), '] len=', l, ' st=', st
    end do
    call get_command_argument(1, s, l, st)
    write(*,'(1X,A,A,A,I4,A,I4)') 'sarg=[', s, '] len=', l, ' st=', st
    call get_command_argument(-1, length=l, status=st)
    write(*,'(1X,A,I4,A,I4)') 'neg len=', l, ' st=', st
    ! gfortran's GETARG and IARGC (procedures of flang's library).
    call getarg(3, s)
    write(*,'(1X,A,I4,3A)') 'iargc=', iargc(), ' getarg=[', s, ']'
    call getarg(9, s)
    write(*,'(1X,3A)') 'none=[', s, ']'
  case ('child')
    ! A child process reads the file the program wrote, then writes on the console.
    open(10, file='seen.txt', status='REPLACE')
    write(10,'(A)') 'record one'
    write(*,'(1X,A)') 'console line'
    call execute_command_line('cat seen.txt', exitstat=es, cmdstat=cs)
    write(*,'(1X,A,2I4)') 'after', es, cs
  case ('system')
    open(10, file='seen.txt', status='REPLACE')
    write(10,'(A)') 'by system'
    call system('cat seen.txt', st)
    write(*,'(1X,A,I4)') 'status', st
  case ('flush')
    open(10, file='seen.txt', status='REPLACE')
    write(10,'(A)') 'flushed'
    call flush(10)
    call execute_command_line('cat seen.txt')
  case ('pause')
    write(*,'(1X,A)') 'before'
    pause 'go on'
    write(*,'(1X,A)') 'resumed'
  case ('pausenum')
    pause 7
    write(*,'(1X,A)') 'resumed'
  case ('abort')
    ! What was written reaches its file and the console, then the abort signal.
    open(10, file='seen.txt', status='REPLACE')
    write(10,'(A)') 'kept'
    write(*,'(1X,A)') 'aborting'
    call abort
  case ('exit')
    write(*,'(1X,A)') 'exiting'
    call exit(3)
  case ('cexit')
    ! exit() of a C routine: the units are closed, the exit code stays.
    open(10, file='seen.txt', status='REPLACE')
    write(10,'(A)') 'kept'
    call c_exit(5)
  case ('env')
    call get_environment_variable('NV_PROBE', v, l, st)
    write(*,'(1X,A,A,A,I4,A,I4)') '[', trim(v), '] len=', l, ' st=', st
  case ('clock')
    call system_clock(count, rate, top)
    call date_and_time(date=date, values=values)
    write(*,'(1X,L1,L1,L1,L1)') count >= 0, rate > 0, top > 0, values(1) > 2000
  end select
end program intrinsics
